#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Script/FieldStorage.h"

namespace Tovin {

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

    // Creates or resets the entity's entry: old buffers freed, one field per metadata field of the
    // script holding its default value. The script must be known to the script engine.
    void InitializeEntityStorage(uint64_t scriptID, UUID entityID);
    // The field's storage made from the script's metadata when missing; the field must be in it.
    FieldStorage& GetOrCreateFieldStorage(UUID entityID, uint32_t fieldID);

    // Frees the entity's field buffers and erases its entry when the script ID is known to the
    // script engine (the entry must then exist); for an unknown ID it only warns.
    void ShutdownEntityStorage(uint64_t scriptID, UUID entityID);

    std::unordered_map<UUID, EntityScriptStorage> EntityStorage;
};

} // namespace Tovin
