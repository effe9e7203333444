#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Brenn/StableVector.h"
#include "Brenn/Type.h"

namespace Brenn {

// The process-wide store of Type records, found by full name and by id. Records never move; Clear
// invalidates every Type* handed out.
class TypeCache {
public:
    static TypeCache& Get();

    // Stores a new record (also for an id already stored; the maps then name the newest).
    Type* CreateType(Type&& type);
    Type* GetTypeByID(int32_t id) const;
    Type* GetTypeByName(std::string_view name) const;
    void Clear();

    uint32_t GetRecordCount() const { return m_Types.GetElementCount(); }

private:
    StableVector<Type> m_Types;
    std::unordered_map<std::string, Type*> m_NameCache;
    std::unordered_map<int32_t, Type*> m_IdCache;
};

}
