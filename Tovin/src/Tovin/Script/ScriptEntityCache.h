#pragma once

#include <array>
#include <cstdint>

#include "Tovin/Core/UUID.h"
#include "Tovin/Scene/Registry/EntityHandle.h"
#include "Tovin/Scene/Registry/Registry.h"

namespace Tovin {

class Scene;

// One look-up a script call made: the entity's handle with the address of its record of one component
// type, or a miss (a UUID the scene does not hold: no record, NullEntity).
struct ScriptEntityCacheEntry {
    Scene* Owner = nullptr;
    uint64_t Stamp = 0; // the registry's stamp when found; never one of a live registry while empty
    UUID ID = 0;
    uint32_t Type = UINT32_MAX;
    EntityHandle Handle = NullEntity;
    void* Record = nullptr;
    uint32_t Marks = 0; // what the calls learnt of the entity (ScriptGlue::HoldsNoBody), while the entry holds
};

// What the script calls of this thread found last, by UUID and component type: a script that reads and
// writes the same few entities every frame finds each without the scene's UUID map or the pool's probe.
// An entry holds while the registry's stamp is the one it was found under, so an entity made, destroyed
// or reused, a record added, removed or moved, or the UUID map written through ends it before any call
// could read what it no longer names. Per thread, so a network callback's calls never see an entry half
// written by the main thread's.
class ScriptEntityCache {
public:
    using Entry = ScriptEntityCacheEntry;

    // The entry for the UUID and component type in that scene, or null.
    [[gnu::always_inline]] static Entry* Find(const Scene* scene, const Registry& registry, UUID id, uint32_t type)
    {
        Entry& entry = s_Entries[Slot(id, type)];
        if (entry.ID == id && entry.Owner == scene && entry.Stamp == registry.Stamp() && entry.Type == type)
            [[likely]]
            return &entry;
        return nullptr;
    }
    // Keeps a look-up's result, found under the registry's present stamp.
    static Entry& Keep(Scene* scene, const Registry& registry, UUID id, uint32_t type, EntityHandle handle,
                       void* record)
    {
        Entry& entry = s_Entries[Slot(id, type)];
        entry = {scene, registry.Stamp(), id, type, handle, record, 0};
        return entry;
    }

private:
    static constexpr size_t kEntries = 8;
    // UUIDs are random: their low bits spread them without a hash.
    static size_t Slot(UUID id, uint32_t type) { return size_t(uint64_t(id) + type) & (kEntries - 1); }

    static thread_local std::array<Entry, kEntries> s_Entries;
};

// Constant-initialised, so a read needs no guard of a thread's first use.
inline constinit thread_local std::array<ScriptEntityCacheEntry, ScriptEntityCache::kEntries> ScriptEntityCache::s_Entries{};

} // namespace Tovin
