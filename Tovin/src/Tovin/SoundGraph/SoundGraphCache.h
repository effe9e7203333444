#pragma once

#include <filesystem>
#include <mutex>

#include "Tovin/Core/Ref.h"
#include "Tovin/SoundGraph/SoundGraphPrototype.h"

namespace Tovin {

// The compiled sound graphs on disk, one file "sound_graph_cache_<name>" each in one directory, at most
// `capacity` of them. SetCacheDirectory and ReadPrototype may be called from any thread.
class SoundGraphCache {
public:
    explicit SoundGraphCache(int capacity) : m_Capacity(capacity) {}

    // A new directory is created if missing, then trimmed to the capacity, oldest files first; the same
    // directory again does nothing.
    void SetCacheDirectory(const std::filesystem::path& directory);
    // The compiled graph of that name, or null (silently) when the cache has no such file.
    Ref<SoundGraph::Prototype> ReadPrototype(const char* name);

    static constexpr const char* FilePrefix = "sound_graph_cache_";

private:
    int m_Capacity;
    std::filesystem::path m_Directory;
    std::mutex m_Mutex;
};

} // namespace Tovin
