#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/UUID.h"

namespace Tovin {

// One script field's stored value; the buffer is owned and freed with the entity's storage.
struct FieldStorage {
    std::string Name;
    Buffer Value;
};

struct EntityScriptStorage {
    uint64_t ScriptID = 0;
    std::unordered_map<uint32_t, FieldStorage> Fields; // by field ID
    void* Instance = nullptr;                          // live managed object, not owned
};

// Script field values of a scene's entities, by entity UUID. Main thread only.
class ScriptStorage {
public:
    ~ScriptStorage();

    bool Contains(UUID entityID) const { return EntityStorage.contains(entityID); }

    // Frees the entity's field buffers and erases its entry when the script ID is known to the
    // script engine (the entry must then exist); for an unknown ID it only warns.
    void ShutdownEntityStorage(uint64_t scriptID, UUID entityID);

    std::unordered_map<UUID, EntityScriptStorage> EntityStorage;
};

} // namespace Tovin
