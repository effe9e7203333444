// The cache of compiled sound graphs until the sound graph runtime builds it: the directory's upkeep and
// the files' bytes as an opaque prototype.
#include "Tovin/SoundGraph/SoundGraphCache.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "Tovin/Core/StandIns/StandInRecorder.h"

namespace Tovin {

using StandIns::StandInRecorder;

// Pruning runs only when the directory changes: a second call with the same path returns before
// anything is recorded or removed.
void SoundGraphCache::SetCacheDirectory(const std::filesystem::path& directory)
{
    std::scoped_lock lock(m_Mutex);
    if (directory == m_Directory)
        return;
    StandInRecorder::Record("SoundGraphCache::SetCacheDirectory " + directory.string());
    m_Directory = directory;
    // The filesystem calls that take `error` don't throw. A directory that cannot be opened gives
    // an empty loop, so nothing is pruned.
    std::error_code error;
    std::filesystem::create_directories(directory, error);

    struct CacheFile {
        std::filesystem::path Path;
        std::filesystem::file_time_type Written;
    };
    // The write times are read once here, so the sort compares fixed values rather than asking the
    // disk again.
    std::vector<CacheFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        if (entry.path().filename().string().starts_with(FilePrefix))
            files.push_back({ entry.path(), entry.last_write_time(error) });
    }
    if (files.size() <= size_t(std::max(m_Capacity, 0)))
        return;
    // Oldest first, so the loop below removes from the front: with 5 files and a capacity of 3,
    // files 0 and 1 go.
    std::sort(files.begin(), files.end(), [](const CacheFile& a, const CacheFile& b) { return a.Written < b.Written; });
    for (size_t i = 0; i < files.size() - size_t(m_Capacity); ++i)
        std::filesystem::remove(files[i].Path, error);
}

Ref<SoundGraph::Prototype> SoundGraphCache::ReadPrototype(const char* name)
{
    // The same lock as SetCacheDirectory takes, so the directory cannot change while the path is
    // built.
    std::scoped_lock lock(m_Mutex);
    StandInRecorder::Record(std::string("SoundGraphCache::ReadPrototype ") + name);
    std::ifstream file(m_Directory / (std::string(FilePrefix) + name), std::ios::binary);
    if (!file)
        return nullptr;
    Ref<SoundGraph::Prototype> prototype = Ref<SoundGraph::Prototype>::Create();
    // Stream buffer iterators copy every byte, white space included. An empty file gives a
    // prototype with no bytes, not null.
    prototype->Bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return prototype;
}

} // namespace Tovin
