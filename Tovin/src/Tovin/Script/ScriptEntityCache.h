#pragma once

#include <array>
#include <cstdint>

#include "Tovin/Core/UUID.h"
#include "Tovin/Scene/Registry/EntityHandle.h"
#include "Tovin/Scene/Registry/Registry.h"
#include "Tovin/Scene/Registry/TypeIndex.h"
#include "Tovin/Script/ComponentTypeName.h"

namespace Tovin {

class Scene;

// One look-up a script call made: the entity's handle with the address of its record of one component
// type, or a miss (a UUID the scene does not hold: no record, NullEntity). What a call compares and reads
// first leads. A cache line each: an entry's address is the slot shifted, without a multiply.
struct alignas(64) ScriptEntityCacheEntry {
    UUID ID = 0;
    uint64_t Stamp = 0; // the registry's stamp when found; never one of a live registry while empty
    void* Record = nullptr;
    const void* Type = nullptr; // the component type's TypeTag
    EntityHandle Handle = NullEntity;
    Scene* Owner = nullptr;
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

    // The entry for the UUID's T in the scene of that registry, or null. A registry's stamp is one no other
    // registry ever shows (RegistryStamp), so the stamp alone proves the entry the scene's.
    template <typename T>
    [[gnu::always_inline]] static Entry* Find(const Registry& registry, UUID id)
    {
        Entry& entry = s_Entries[Slot<T>(id)];
        if (entry.ID == id && entry.Stamp == registry.Stamp() && entry.Type == TypeTag<T>()) [[likely]]
            return &entry;
        return nullptr;
    }
    // Find in the watched registry's scene (Registry::Watch: the scripts' scene context), without the scene:
    // the stamp kept beside the watch proves the entry the scene's with one load. Null while none is watched.
    template <typename T>
    [[gnu::always_inline]] static Entry* FindWatched(UUID id)
    {
        Entry& entry = s_Entries[Slot<T>(id)];
        if (entry.ID == id && entry.Stamp == Registry::WatchedStamp() && entry.Type == TypeTag<T>()) [[likely]]
            return &entry;
        return nullptr;
    }
    // Keeps a look-up of the UUID's T, found under the registry's present stamp.
    template <typename T>
    static Entry& Keep(Scene* scene, const Registry& registry, UUID id, EntityHandle handle, void* record)
    {
        Entry& entry = s_Entries[Slot<T>(id)];
        entry = {id, registry.Stamp(), record, TypeTag<T>(), handle, scene, 0};
        return entry;
    }

private:
    // An address that is T's alone, known when the program is linked: comparing with it loads nothing.
    template <typename T>
    static const void* TypeTag()
    {
        return &ComponentTypeSlot<T>::Number;
    }
    static constexpr size_t kEntries = 8;
    // UUIDs are random: their low bits spread them without a hash. The type's part is a constant of its
    // name, so the entry, and the record's address a write waits for, are found without a load before.
    template <typename T>
    static size_t Slot(UUID id)
    {
        constexpr uint32_t seed = [] {
            uint32_t hash = 2166136261u;
            for (char c : ComponentTypeName<T>())
                hash = (hash ^ uint8_t(c)) * 16777619u;
            return hash;
        }();
        return size_t(uint64_t(id) + seed) & (kEntries - 1);
    }

    static thread_local std::array<Entry, kEntries> s_Entries;
};

// Constant-initialised, so a read needs no guard of a thread's first use.
inline constinit thread_local std::array<ScriptEntityCacheEntry, ScriptEntityCache::kEntries> ScriptEntityCache::s_Entries{};

} // namespace Tovin
