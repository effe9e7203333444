#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/SoundGraph/SoundGraphPrototype.h"

namespace Tovin {

// A directory of compiled files, one per name, kept to a number of files. Every file operation holds the
// mutex; nothing throws: file-system errors are logged and give the operation's empty result.
class CompilerCacheBase : public RefCounted {
public:
    // Why Load found nothing: 1 no file (or an empty one), 2 the file changed size while read, 3 unreadable.
    struct Failure {
        std::string Name;
        int32_t Reason = 0;
    };

    ~CompilerCacheBase() override = default;
    virtual std::string GetFileNamePrefix() const = 0;
    virtual void Store(std::string_view name, const void* bytes, uint64_t size) = 0;
    virtual uint64_t Load(std::string_view name, void* destination, uint64_t capacity) = 0;
    virtual std::filesystem::path GetFilePath(std::string_view name) = 0;

    std::vector<Failure> GetFailures() const;

protected:
    mutable std::mutex Mutex;
    std::vector<Failure> Failures;
};

// The compiled sound graphs on disk: a file "sound_graph_cache_<name>" each (the prototype's stream form) in
// one directory, the newest `capacity` of them kept by last-write time, which Store and a successful Load
// renew. A name must be a plain file name: one that is empty, "." or "..", or holds '/', '\\' or a NUL is
// refused with an error line and touches no file. Any thread.
class SoundGraphCache : public CompilerCacheBase {
public:
    static constexpr const char* FilePrefix = "sound_graph_cache_";

    explicit SoundGraphCache(uint32_t capacity) : m_Capacity(capacity) {}
    ~SoundGraphCache() override = default;

    std::string GetFileNamePrefix() const override { return FilePrefix; }
    static std::string MakeFileName(std::string_view name) { return FilePrefix + std::string(name); }
    // The file of that name in the cache directory; empty for a name that is not plain.
    std::filesystem::path GetFilePath(std::string_view name) override;
    // A new directory is created with its parents, then trimmed to the capacity; the same one again does
    // nothing. One that cannot be created stays unset.
    void SetCacheDirectory(const std::filesystem::path& directory);
    // The prototype of that name, or null: silently when there is no such file, with an error line naming the
    // file and the byte where it broke when it does not read. Leaves the file's time alone.
    Ref<SoundGraph::Prototype> ReadPrototype(std::string_view name);
    // Writes the bytes beside the file and renames them over it, so a failed write leaves the old file; then
    // trims.
    void Store(std::string_view name, const void* bytes, uint64_t size) override;
    // The file's size; its bytes too when the destination holds them, renewing its time. 0, and a failure
    // recorded, when there is none or it cannot be read.
    uint64_t Load(std::string_view name, void* destination, uint64_t capacity) override;
    // Removes the oldest cache files beyond the capacity; false when a file was already gone (another cache on
    // the directory removed it) or could not be removed.
    bool Trim(uint32_t capacity);
    // True when a was written before b.
    static bool CompareLastWriteTime(const std::filesystem::path& a, const std::filesystem::path& b);

    // The entry a sound graph asset's cached-prototype path names: its stem, without a leading prefix.
    static std::string EntryName(const std::filesystem::path& cachedPrototype);

    const std::filesystem::path& GetCacheDirectory() const { return m_CacheDirectory; }

    // Tests: makes every write of Store fail after the temporary file is made.
    static void FailWritesForTesting(bool fail);

private:
    bool IsPlainName(std::string_view name) const;
    std::filesystem::path PathOf(std::string_view name) const { return m_CacheDirectory / MakeFileName(name); }

    uint32_t m_Capacity;
    std::filesystem::path m_CacheDirectory;
};

} // namespace Tovin
