/*
 * Collects sounds by handle and writes them as one bank file in a single forward pass. Write hands
 * WriteTo a temporary path; WriteTo first measures the sound files to fix their offsets, then
 * writes the header, the index and the contents. Its three loops over m_Sounds follow the map's
 * order, so entries[i] belongs to the i-th sound in each of them. Failures found on the way leave
 * their text in m_Error through Fail.
 */
#include "PackTools/SoundBankWriter.h"

#include <fstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "PackTools/PartialFile.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin {

void SoundBankWriter::Add(AssetHandle handle, const std::filesystem::path& file, const AudioFileInfo& info)
{
    m_Sounds[handle] = {file, info};
}

bool SoundBankWriter::Fail(std::string error) const
{
    m_Error = std::move(error);
    return false;
}

bool SoundBankWriter::Write(const std::filesystem::path& path) const
{
    return WriteThroughPartialFile(path, [this](const std::filesystem::path& temporary) { return WriteTo(temporary); }, m_Error);
}

bool SoundBankWriter::WriteTo(const std::filesystem::path& path) const
{
    // Every size is known before the index is written, so the index needs no second pass.
    std::vector<SoundBankEntry> entries;
    uint64_t offset = sizeof(SoundBankHeader) + SoundBank::EntrySize * m_Sounds.size();
    for (const auto& [handle, sound] : m_Sounds) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(sound.File, error);
        if (error)
            return Fail(fmt::format("'{}' cannot be read: {}", sound.File.string(), error.message()));
        // Rounds up to the next multiple of Alignment: 101 becomes 108 / 8 * 8 = 104, while 104
        // stays 104.
        offset = (offset + Alignment - 1) / Alignment * Alignment;
        entries.push_back({offset, uint64_t(size), sound.Info});
        offset += size;
    }

    FileStreamWriter stream(path);
    if (!stream.IsStreamGood())
        return Fail(fmt::format("'{}' could not be created", path.string()));
    SoundBankHeader header;
    header.Version = SoundBank::Version;
    header.FileCount = uint32_t(m_Sounds.size());
    stream.WriteRaw(header);
    size_t i = 0;
    for (const auto& [handle, sound] : m_Sounds) {
        stream.WriteRaw(uint64_t(handle));
        stream.WriteRaw(entries[i++]);
    }
    i = 0;
    std::vector<char> bytes;
    for (const auto& [handle, sound] : m_Sounds) {
        const SoundBankEntry& entry = entries[i++];
        // Fills the gap of 0 to 7 bytes that the rounding left. The count is right only while
        // EntrySize equals the bytes the index loop writes per sound.
        stream.WriteZero(entry.Offset - stream.GetStreamPosition());
        bytes.resize(entry.Size);
        std::ifstream file(sound.File, std::ios::binary);
        if (!file.is_open())
            return Fail(fmt::format("'{}' cannot be opened", sound.File.string()));
        file.read(bytes.data(), std::streamsize(bytes.size()));
        // A file that shrank gives a short gcount and one that grew still has a byte to peek;
        // either would contradict the index already written.
        if (uint64_t(file.gcount()) != entry.Size || file.peek() != std::ifstream::traits_type::eof())
            return Fail(fmt::format("'{}' changed while it was packed", sound.File.string()));
        stream.WriteData(bytes.data(), bytes.size());
    }
    return stream.Close() || Fail("the file could not be written");
}

} // namespace Tovin
