/*
 * Keeps compiled graphs as files in one directory, using last-write time as the record of recent
 * use. Store writes a temporary file and renames it into place, Load copies bytes out and renews
 * the time, and Trim deletes the files with the oldest times. The directory must be set first;
 * until then Store and Trim do nothing and reads find no entry. The public operations take the
 * mutex themselves and it is not recursive, so Store and SetCacheDirectory release it before they
 * call Trim.
 */
#include "Tovin/SoundGraph/SoundGraphCache.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <system_error>

#include "Tovin/Core/Log.h"
#include "Tovin/Serialization/FileStream.h"
#include "Tovin/SoundGraph/PrototypeSerializer.h"

namespace Tovin {

namespace fs = std::filesystem;

namespace {
    // Shared by every cache in the process, and atomic because Store may read it on one thread
    // while another sets it.
    std::atomic<bool> s_FailWrites{false};

    void ReportFileSystemError(std::string_view operation, const fs::path& path, const std::error_code& error)
    {
        TV_CORE_ERROR_TAG("Audio", "Sound graph cache: {} failed for '{}': {}", operation, path.string(), error.message());
    }
}

// Returns a copy made under the lock, so the caller can walk it while another thread's Load
// appends.
std::vector<CompilerCacheBase::Failure> CompilerCacheBase::GetFailures() const
{
    std::scoped_lock lock(Mutex);
    return Failures;
}

bool SoundGraphCache::IsPlainName(std::string_view name) const
{
    // The explicit length 3 keeps the NUL in the searched set; without it the literal would end
    // after the backslash. "a/b" is refused, while "a..b" passes because only the whole names "."
    // and ".." are excluded.
    const bool plain = !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
    if (!plain)
        TV_CORE_ERROR_TAG("Audio", "Sound graph cache name '{}' is not a plain file name", name);
    return plain;
}

fs::path SoundGraphCache::GetFilePath(std::string_view name)
{
    if (!IsPlainName(name))
        return {};
    std::scoped_lock lock(Mutex);
    return PathOf(name);
}

void SoundGraphCache::SetCacheDirectory(const fs::path& directory)
{
    {
        std::scoped_lock lock(Mutex);
        if (directory == m_CacheDirectory)
            return;
        std::error_code error;
        if (!fs::is_directory(directory, error)) {
            // Overwrites whatever error is_directory left, so the check below sees only the result
            // of the creation. On failure the directory set earlier stays in use.
            fs::create_directories(directory, error);
            if (error) {
                ReportFileSystemError("create_directories", directory, error);
                return;
            }
        }
        m_CacheDirectory = directory;
    }
    Trim(m_Capacity);
}

Ref<SoundGraph::Prototype> SoundGraphCache::ReadPrototype(std::string_view name)
{
    if (!IsPlainName(name))
        return nullptr;
    std::scoped_lock lock(Mutex);
    if (m_CacheDirectory.empty())
        return nullptr;
    const fs::path path = PathOf(name);
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (error)
        ReportFileSystemError("exists", path, error);
    // A failed exists call also gives false, so it is logged above and then treated as no file.
    if (!exists)
        return nullptr;
    FileStreamReader stream(path);
    Ref<SoundGraph::Prototype> prototype = Ref<SoundGraph::Prototype>::Create();
    SoundGraph::SoundGraphPrototypeSerializer::Damage damage;
    if (!stream) {
        TV_CORE_ERROR_TAG("Audio", "Sound graph cache file '{}' cannot be opened", path.string());
        return nullptr;
    }
    if (!SoundGraph::SoundGraphPrototypeSerializer::Deserialize(stream, *prototype, &damage)) {
        TV_CORE_ERROR_TAG("Audio", "Sound graph cache file '{}' is damaged: {} at byte {}", path.string(), damage.What, damage.Offset);
        return nullptr;
    }
    return prototype;
}

void SoundGraphCache::Store(std::string_view name, const void* bytes, uint64_t size)
{
    if (!IsPlainName(name))
        return;
    {
        std::scoped_lock lock(Mutex);
        if (m_CacheDirectory.empty())
            return;
        const fs::path path = PathOf(name);
        fs::path temporary = path;
        // The suffix goes after the whole file name: entry "abc" is written as
        // "sound_graph_cache_abc.tmp". Trim skips names with this ending, so a leftover is neither
        // counted nor removed there.
        temporary += ".tmp";
        std::string failure;
        {
            // The inner scope closes the file before the rename, which some platforms refuse for
            // an open file.
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            if (!file)
                failure = "the file cannot be created";
            else if (s_FailWrites.load() || !file.write(static_cast<const char*>(bytes), std::streamsize(size)) || !file.flush())
                failure = "the file cannot be written";
        }
        std::error_code error;
        if (failure.empty()) {
            fs::rename(temporary, path, error);
            if (error)
                failure = error.message();
        }
        if (!failure.empty()) {
            // The reason is already copied into the failure text, so reusing the error variable
            // here loses nothing.
            fs::remove(temporary, error);
            TV_CORE_ERROR_TAG("Audio", "Sound graph cache: could not store '{}': {}", name, failure);
            return;
        }
    }
    Trim(m_Capacity);
}

// Can be called twice: first with a null destination to learn the size, then with a buffer. With a
// 300-byte file and a capacity of 256 it returns 300 and copies nothing, so a caller must compare
// the result with its capacity before using the buffer.
uint64_t SoundGraphCache::Load(std::string_view name, void* destination, uint64_t capacity)
{
    if (!IsPlainName(name))
        return 0;
    std::scoped_lock lock(Mutex);
    const fs::path path = PathOf(name);
    std::error_code error;
    uint64_t size = 0;
    const bool exists = !m_CacheDirectory.empty() && fs::exists(path, error);
    if (error)
        ReportFileSystemError("exists", path, error);
    if (exists) {
        size = fs::file_size(path, error);
        if (error) {
            ReportFileSystemError("file_size", path, error);
            size = 0;
        }
    }
    // An unset directory, a missing file, an empty file and a failed size query all end here as
    // reason 1.
    if (size == 0) {
        Failures.push_back({std::string(name), 1});
        return 0;
    }
    if (!destination || capacity < size)
        return size;
    // Opened at the end so that tellg gives the length. It is compared with the size read earlier
    // because the mutex does not stop another process from replacing the file in between.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        Failures.push_back({std::string(name), 3});
        return 0;
    }
    const std::streamoff length = file.tellg();
    if (length < 0 || uint64_t(length) != size) {
        Failures.push_back({std::string(name), 2});
        return 0;
    }
    file.seekg(0);
    if (!file.read(static_cast<char*>(destination), std::streamsize(size))) {
        Failures.push_back({std::string(name), 3});
        return 0;
    }
    // Marks the entry as recently used so Trim keeps it longer. A failure is only logged, since
    // the bytes are already in the destination.
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    if (error)
        ReportFileSystemError("last_write_time", path, error);
    return size;
}

bool SoundGraphCache::Trim(uint32_t capacity)
{
    std::scoped_lock lock(Mutex);
    if (m_CacheDirectory.empty())
        return false;
    struct CacheFile {
        fs::path Path;
        fs::file_time_type Written;
    };
    std::vector<CacheFile> files;
    std::error_code error;
    fs::directory_iterator entry(m_CacheDirectory, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::string fileName = entry->path().filename().string();
        if (!fileName.starts_with(FilePrefix) || fileName.ends_with(".tmp"))
            continue;
        // Read once: another cache trimming the directory may remove the file at any moment.
        std::error_code timeError;
        const fs::file_time_type written = fs::last_write_time(entry->path(), timeError);
        if (!timeError)
            files.push_back({entry->path(), written});
    }
    // Checked before anything is deleted: a listing that broke off could make the wrong files look
    // oldest.
    if (error) {
        ReportFileSystemError("directory_iterator::operator++", m_CacheDirectory, error);
        return false;
    }
    // Also guards the unsigned subtraction below, which would wrap if there were fewer files than
    // the capacity.
    if (files.size() <= capacity)
        return true;
    std::sort(files.begin(), files.end(), [](const CacheFile& a, const CacheFile& b) { return a.Written < b.Written; });
    bool removedAll = true;
    // Oldest come first after the sort, so 5 files with a capacity of 3 lose indices 0 and 1. A
    // capacity of 0 removes every listed file.
    for (size_t i = 0; i < files.size() - capacity; ++i) {
        // A file that is already gone gives false without an error, so it logs nothing but still
        // makes the result false. The loop carries on with the remaining files either way.
        const bool removed = fs::remove(files[i].Path, error);
        if (error)
            ReportFileSystemError("remove", files[i].Path, error);
        removedAll = removedAll && removed;
    }
    return removedAll;
}

bool SoundGraphCache::CompareLastWriteTime(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    // A time that cannot be read comes back as the smallest file time, so a missing file counts as
    // older than an existing one.
    const fs::file_time_type first = fs::last_write_time(a, error);
    const fs::file_time_type second = fs::last_write_time(b, error);
    return first < second;
}

std::string SoundGraphCache::EntryName(const fs::path& cachedPrototype)
{
    // "graphs/sound_graph_cache_abc.bin" gives "abc", and a stem without the prefix is returned as
    // it is. An empty path gives an empty name, which the cache operations refuse.
    std::string name = cachedPrototype.stem().string();
    if (name.starts_with(FilePrefix))
        name.erase(0, std::char_traits<char>::length(FilePrefix));
    return name;
}

void SoundGraphCache::FailWritesForTesting(bool fail)
{
    s_FailWrites.store(fail);
}

} // namespace Tovin
