/*
 * Opens a packed sound file, checks its header and index, and hands out streams that each cover
 * one packed file. The constructor reads the header, ReadIndex fills m_Index, and m_Loaded is
 * raised only after both succeed; lookups afterwards just search the map. CreateReader opens the
 * bank file again for each reader, which shifts positions by the entry's offset and holds a Ref to
 * the bank.
 */
#include "Tovin/Audio/SoundBank.h"

#include <cstring>
#include <vector>

#include "Tovin/Core/Log.h"

namespace Tovin {

SoundBank::SoundBank(const std::filesystem::path& path) : m_Path(path)
{
    FileStreamReader stream(path);
    if (!stream.IsStreamGood())
        return;
    const uint64_t fileSize = stream.GetStreamSize();
    SoundBankHeader header;
    stream.ReadRaw(header);
    if (std::memcmp(header.Magic, "TVSB", 4) != 0 || header.Version != Version)
        return;
    // Stored only once magic and version match, so a foreign file leaves the default header in
    // place.
    m_Header = header;
    if (!stream.IsStreamGood()) {
        TV_CONSOLE_LOG_ERROR("Sound bank '{}' is damaged: the header needs {} bytes, the file has {}", m_Path.string(),
                             sizeof(SoundBankHeader), fileSize);
        return;
    }
    if (!ReadIndex(stream, fileSize))
        return;
    m_Loaded = true;
    TV_CONSOLE_LOG_TRACE("Audio: SoundBank: Successfully loaded SoundBank. Number of files in the SoundBank - {}",
                         m_Header.FileCount);
}

bool SoundBank::ReadIndex(FileStreamReader& stream, uint64_t fileSize)
{
    // The count is 32-bit, so the index size cannot overflow; whether it fits in the file is checked before
    // anything is allocated for it.
    const uint64_t count = m_Header.FileCount;
    const uint64_t indexEnd = sizeof(SoundBankHeader) + EntrySize * count;
    if (indexEnd > fileSize) {
        TV_CONSOLE_LOG_ERROR("Sound bank '{}' is damaged: {} index entries need {} bytes, the file has {}", m_Path.string(),
                             count, indexEnd, fileSize);
        return false;
    }
    std::vector<char> bytes(EntrySize * count);
    stream.ReadData(bytes.data(), bytes.size());
    if (!stream.IsStreamGood()) {
        TV_CONSOLE_LOG_ERROR("Sound bank '{}' could not be read: the index ends early", m_Path.string());
        return false;
    }
    m_Index.reserve(count);
    for (uint64_t i = 0; i < count; i++) {
        const char* record = bytes.data() + i * EntrySize;
        uint64_t handle = 0;
        SoundBankEntry entry;
        std::memcpy(&handle, record, sizeof(handle));
        std::memcpy(&entry, record + sizeof(handle), sizeof(entry));
        // Compared by subtraction because Offset + Size could wrap round in 64 bits; the first
        // test keeps the subtraction from going below zero. In a file of 1000 bytes, 200 bytes at
        // offset 900 fail since 900 > 800, while offset 800 just fits.
        if (entry.Size > fileSize || entry.Offset > fileSize - entry.Size) {
            const unsigned __int128 end = (unsigned __int128)entry.Offset + entry.Size;
            TV_CONSOLE_LOG_ERROR("Sound bank '{}' is damaged: entry {} (handle {}) spans bytes {}..{}, the file has {}",
                                 m_Path.string(), i, handle, entry.Offset, end, fileSize);
            // Entries accepted before the damaged one go too, so a bank that failed to load finds
            // no handle.
            m_Index.clear();
            return false;
        }
        m_Index.insert_or_assign(AssetHandle(handle), entry);
    }
    return true;
}

std::optional<AudioFileInfo> SoundBank::GetAudioFileInfo(AssetHandle handle) const
{
    auto it = m_Index.find(handle);
    if (it == m_Index.end())
        return std::nullopt;
    return it->second.Info;
}

uint64_t SoundBank::GetFileSize(AssetHandle handle) const
{
    auto it = m_Index.find(handle);
    // An entry whose Size is 0 gives the same answer as an unknown handle; Contains tells them
    // apart.
    return it != m_Index.end() ? it->second.Size : 0;
}

std::unique_ptr<RangedFileReader> SoundBank::CreateReader(AssetHandle handle)
{
    if (!m_Loaded)
        return nullptr;
    auto it = m_Index.find(handle);
    if (it == m_Index.end())
        return nullptr;
    auto reader = std::make_unique<RangedFileReader>(m_Path, it->second.Offset, it->second.Size, Ref<SoundBank>(this));
    if (!reader->IsStreamGood())
        return nullptr;
    return reader;
}

RangedFileReader::RangedFileReader(const std::filesystem::path& path, uint64_t start, uint64_t size, Ref<SoundBank> bank)
    : FileStreamReader(path), m_Start(start), m_End(start + size), m_Bank(std::move(bank))
{
    // The override takes positions relative to m_Start, so this absolute one must go through the
    // base class.
    FileStreamReader::SetStreamPosition(m_Start);
}

uint64_t RangedFileReader::GetStreamPosition() { return FileStreamReader::GetStreamPosition() - m_Start; }

void RangedFileReader::SetStreamPosition(uint64_t position)
{
    // For 200 bytes packed at 800, position 50 becomes 850 and position 500 is cut to 200, giving
    // 1000. ReadData and GetStreamSize subtract the position from m_End and rely on it never being
    // beyond.
    FileStreamReader::SetStreamPosition(m_Start + std::min(position, m_End - m_Start));
}

bool RangedFileReader::ReadData(char* destination, uint64_t size)
{
    const uint64_t left = m_End - FileStreamReader::GetStreamPosition();
    if (size > left)
        size = left;
    if (size > 0)
        FileStreamReader::ReadData(destination, size);
    return true;
}

uint64_t RangedFileReader::GetStreamSize()
{
    if (!IsStreamGood())
        return 0;
    return m_End - FileStreamReader::GetStreamPosition();
}

} // namespace Tovin
