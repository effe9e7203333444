#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/BoundedReader.h"

namespace Tovin {

class StreamReader;

// Reads the header and index of an asset pack from a reader at position 0. Every count is checked against
// the bytes left before it sizes anything, and every record's end against the file size; the first damage is
// logged once (tag "AssetPack") with the path and byte offset. Nothing is allocated by an unchecked count.
class AssetPackIndexReader {
public:
    AssetPackIndexReader(StreamReader& stream, const std::filesystem::path& path);

    // False for a wrong magic (no message), a wrong version or a damaged index.
    bool Read(AssetPackFile& file);
    uint32_t GetSceneCount() const { return m_SceneCount; }

private:
    bool ReadHeader(AssetPackFile::FileHeader& header);
    bool ReadScene(AssetPackFile::IndexTable& index);
    bool ReadBlock(uint64_t size, const char* what) { return m_Reader.ReadBlock(m_Block, size, what); }
    bool CheckRecord(const std::string& what, uint64_t offset, uint64_t size, uint64_t entryOffset);
    void Report(const BoundedReader::Damage& damage);

    const std::filesystem::path& m_Path;
    BoundedReader m_Reader;
    uint32_t m_SceneCount = 0;
    std::vector<uint8_t> m_Block;
};

} // namespace Tovin
