#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Brenn/FieldInfo.h"
#include "Brenn/String.h"

namespace Brenn {

class ManagedObject;

// A managed type by its id; records live in the TypeCache and are held by pointer.
class Type {
public:
    Type() = default;
    explicit Type(int32_t id) : m_Id(id) {}

    // The cached record for the id (created on first use); the shared empty Type when there is none.
    static Type& FromId(int32_t id);
    static Type& Empty();

    int32_t GetId() const { return m_Id; }

    ManagedObject CreateInstanceRaw(const void* const* arguments, const int32_t* codes, int32_t count);
    Type& GetElementType();
    std::vector<FieldInfo> GetFields() const;
    String GetFullName() const; // the caller frees it
    bool HasAttribute(const Type& attribute) const;
    bool IsSubclassOf(const Type& other) const;
    bool IsSZArray() const;
    void InvokeStaticMethodRaw(std::string_view name, const void* const* arguments, const int32_t* codes,
                               int32_t count, void* result) const;

    bool operator==(const Type& other) const { return m_Id == other.m_Id; }

private:
    int32_t m_Id = -1;
    Type* m_ElementType = nullptr;
};

}
