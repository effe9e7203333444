#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Audio/AudioFileInfo.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin {

// "SoundBank.tsb": this header, then FileCount index entries of 48 bytes (a u64 handle and a
// SoundBankEntry), then the packed files wherever the entries say. All little-endian.
struct SoundBankHeader {
    char Magic[4] = {'T', 'V', 'S', 'B'};
    uint32_t Version = 2; // a bank is read only when the file says 1
    uint32_t FileCount = 0;
    uint32_t Reserved = 0;
};
static_assert(sizeof(SoundBankHeader) == 16);

struct SoundBankEntry {
    uint64_t Offset = 0; // of the packed file's first byte, from the start of the bank
    uint64_t Size = 0;   // bytes of the packed file
    AudioFileInfo Info;
};
static_assert(sizeof(SoundBankEntry) == 40);

class RangedFileReader;

// The project's packed sounds, read once (header and index) at construction and unchanged afterwards, so
// lookups may run on any thread then. Each reader opens its own stream on the bank file.
class SoundBank : public RefCounted {
public:
    static constexpr uint32_t Version = 1;
    static constexpr uint64_t EntrySize = 48;

    // Never fails: a file that cannot be read, a foreign header or a damaged index give a bank that is not
    // loaded and holds nothing. A damaged index (entries or packed files beyond the file's end) is
    // reported on the console; a foreign header is not.
    explicit SoundBank(const std::filesystem::path& path);

    bool IsLoaded() const { return m_Loaded; }
    const SoundBankHeader& GetHeader() const { return m_Header; }
    const std::filesystem::path& GetPath() const { return m_Path; }
    // A handle that occurs twice in the file keeps its later entry.
    const std::unordered_map<AssetHandle, SoundBankEntry>& GetIndex() const { return m_Index; }

    bool Contains(AssetHandle handle) const { return m_Index.contains(handle); }
    std::optional<AudioFileInfo> GetAudioFileInfo(AssetHandle handle) const;
    // 0 for a handle the bank does not hold.
    uint64_t GetFileSize(AssetHandle handle) const;
    // A reader of the packed file positioned at its start; it keeps the bank alive, so the bank must be held
    // by a Ref. Null when the bank is not loaded, does not hold the handle or its file cannot be opened.
    std::unique_ptr<RangedFileReader> CreateReader(AssetHandle handle);

private:
    bool ReadIndex(FileStreamReader& stream, uint64_t fileSize);

    bool m_Loaded = false;
    SoundBankHeader m_Header;
    std::unordered_map<AssetHandle, SoundBankEntry> m_Index;
    std::filesystem::path m_Path;
};

// One packed file of a bank seen as a file of its own: positions run from 0 to its size and reads stop at
// its end. One thread at a time.
class RangedFileReader : public FileStreamReader {
public:
    RangedFileReader(const std::filesystem::path& path, uint64_t start, uint64_t size, Ref<SoundBank> bank);

    uint64_t GetStreamPosition() override;
    // Past the end: the end.
    void SetStreamPosition(uint64_t position) override;
    // Reads at most the bytes left before the packed file's end; the stream stays good when the request was
    // longer, so the position tells what was read.
    bool ReadData(char* destination, uint64_t size) override;
    // Bytes of the packed file from the position to its end (its size at the start).
    uint64_t GetStreamSize() override;

private:
    uint64_t m_Start;
    uint64_t m_End;
    Ref<SoundBank> m_Bank; // released before the stream closes
};

} // namespace Tovin
