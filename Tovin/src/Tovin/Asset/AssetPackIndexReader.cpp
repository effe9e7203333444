/*
 * Parses the header, the fixed index part and then each scene entry with its asset list, strictly
 * in file order. Each step reads a whole block into m_Block through the bounded reader and then
 * picks the fields out of it with Take, so the buffer is reused and its content lasts only until
 * the next ReadBlock. Failures return false up through Read, which stops at the first one and may
 * leave the output partly filled. Damage found by the bounded reader comes back through Report,
 * which adds the pack's path.
 */
#include "Tovin/Asset/AssetPackIndexReader.h"

#include <cstring>

#include "Tovin/Core/Log.h"
#include "Tovin/Serialization/StreamReader.h"

namespace Tovin {

namespace {
    // Copies the next value out and moves the pointer past it. memcpy is used because fields such
    // as the u32 after a u16 are not aligned. Nothing is checked here: the block read before must
    // cover every field taken.
    template <typename T>
    T Take(const uint8_t*& bytes)
    {
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        bytes += sizeof(T);
        return value;
    }
}

// The path is kept by reference and the callback captures this, so the path must outlive the
// reader and the reader must stay at the address where it was constructed.
AssetPackIndexReader::AssetPackIndexReader(StreamReader& stream, const std::filesystem::path& path)
    : m_Path(path), m_Reader(stream, [this](const BoundedReader::Damage& damage) { Report(damage); })
{
}

void AssetPackIndexReader::Report(const BoundedReader::Damage& damage)
{
    TV_CORE_ERROR_TAG("AssetPack", "Damaged asset pack '{}' at byte {}: {}", m_Path.string(), damage.Offset,
                      BoundedReader::Describe(damage));
}

bool AssetPackIndexReader::CheckRecord(const std::string& what, uint64_t offset, uint64_t size, uint64_t entryOffset)
{
    const uint64_t fileSize = m_Reader.Size();
    // Written as a subtraction because offset + size could overflow and seem to fit. In a
    // 1000-byte file, offset 900 with size 100 passes, and size 101 fails as only 100 bytes
    // remain.
    if (offset <= fileSize && size <= fileSize - offset)
        return true;
    return m_Reader.Fail(entryOffset, fmt::format("{} (offset {}, size {}) ends past the end of the file ({} bytes)",
                                                  what, offset, size, fileSize));
}

bool AssetPackIndexReader::ReadHeader(AssetPackFile::FileHeader& header)
{
    // A file too short for the header still has its magic checked if it has 4 bytes. With a wrong
    // magic it is refused silently as some other kind of file; with the right one, or with fewer
    // than 4 bytes, the short length is reported.
    if (m_Reader.Size() < AssetPackFile::HeaderSize) {
        uint32_t magic = 0;
        if (m_Reader.Size() >= 4 && (!m_Reader.Read(magic, "magic") || magic != AssetPackFile::MagicNumber))
            return false;
        return m_Reader.Fail(0, fmt::format("header needs {} bytes, the file has {}", AssetPackFile::HeaderSize,
                                            m_Reader.Size()));
    }
    if (!ReadBlock(AssetPackFile::HeaderSize, "header"))
        return false;
    const uint8_t* bytes = m_Block.data();
    header.HeaderID = Take<uint32_t>(bytes);
    header.Version = Take<uint32_t>(bytes);
    header.BuildVersion = Take<uint64_t>(bytes);
    if (header.HeaderID != AssetPackFile::MagicNumber)
        return false;
    if (header.Version != AssetPackFile::CurrentVersion) {
        TV_CORE_ERROR("AssetPack version {} is not compatible with current version {}", header.Version, AssetPackFile::CurrentVersion);
        return false;
    }
    return true;
}

bool AssetPackIndexReader::ReadScene(AssetPackFile::IndexTable& index)
{
    uint64_t entryOffset = m_Reader.Position();
    if (!ReadBlock(AssetPackFile::SceneEntrySize, "scene entry"))
        return false;
    const uint8_t* bytes = m_Block.data();
    AssetHandle sceneHandle = Take<uint64_t>(bytes);
    // A scene handle that occurs twice reuses the same entry: the later offset, size and flags win
    // and the asset lists are merged.
    AssetPackSceneInfo& scene = index.Scenes[sceneHandle];
    scene.PackedOffset = Take<uint64_t>(bytes);
    scene.PackedSize = Take<uint64_t>(bytes);
    scene.Flags = Take<uint16_t>(bytes);
    uint32_t assetCount = Take<uint32_t>(bytes);
    if (!CheckRecord(fmt::format("record of scene {}", uint64_t(sceneHandle)), scene.PackedOffset, scene.PackedSize, entryOffset))
        return false;

    uint64_t assetsOffset = m_Reader.Position();
    // Widened to 64 bits before multiplying: 200,000,000 entries of 32 bytes are 6,400,000,000
    // bytes, which would wrap in 32 bits and slip past the check below.
    uint64_t assetsSize = uint64_t(assetCount) * AssetPackFile::AssetEntrySize;
    if (assetsSize > m_Reader.Left()) {
        // The count is the last field of the scene entry, so it starts 4 bytes before the asset
        // list.
        return m_Reader.Fail(assetsOffset - 4, fmt::format("asset count {} of scene {} needs {} bytes, {} left",
                                                           assetCount, uint64_t(sceneHandle), assetsSize,
                                                           m_Reader.Left()));
    }
    if (!ReadBlock(assetsSize, "asset list"))
        return false;
    // ReadBlock has refilled m_Block, so the old pointer no longer applies and must be taken
    // again; the scene's own fields were copied out before that.
    bytes = m_Block.data();
    for (uint32_t i = 0; i < assetCount; i++) {
        AssetHandle assetHandle = Take<uint64_t>(bytes);
        AssetPackAssetInfo& info = scene.Assets[assetHandle];
        info.Handle = assetHandle;
        info.PackedOffset = Take<uint64_t>(bytes);
        info.PackedSize = Take<uint64_t>(bytes);
        info.Type = AssetType(Take<uint16_t>(bytes));
        info.Flags = Take<uint16_t>(bytes);
        // Skips the zero tail. The fields above take 8 + 8 + 8 + 2 + 2 = 28 bytes, and these 4
        // complete the 32 of AssetEntrySize, so the next entry starts in the right place.
        bytes += 4;
        if (!CheckRecord(fmt::format("record of asset {}", uint64_t(assetHandle)), info.PackedOffset, info.PackedSize,
                         assetsOffset + uint64_t(i) * AssetPackFile::AssetEntrySize))
            return false;
    }
    return true;
}

bool AssetPackIndexReader::Read(AssetPackFile& file)
{
    if (!ReadHeader(file.Header))
        return false;

    uint64_t indexOffset = m_Reader.Position();
    if (!ReadBlock(AssetPackFile::IndexFixedSize, "index"))
        return false;
    const uint8_t* bytes = m_Block.data();
    file.Index.PackedAppBinaryOffset = Take<uint64_t>(bytes);
    file.Index.PackedAppBinarySize = Take<uint64_t>(bytes);
    m_SceneCount = Take<uint32_t>(bytes);
    if (!CheckRecord("app binary record", file.Index.PackedAppBinaryOffset, file.Index.PackedAppBinarySize, indexOffset))
        return false;
    // Only a lower bound, as it counts the 30 fixed bytes per scene: 3 scenes need at least 90.
    // ReadScene checks each asset list on its own.
    if (uint64_t(m_SceneCount) * AssetPackFile::SceneEntrySize > m_Reader.Left()) {
        return m_Reader.Fail(m_Reader.Position() - 4,
                             fmt::format("scene count {} needs at least {} bytes, {} left", m_SceneCount,
                                         uint64_t(m_SceneCount) * AssetPackFile::SceneEntrySize, m_Reader.Left()));
    }
    for (uint32_t i = 0; i < m_SceneCount; i++) {
        if (!ReadScene(file.Index))
            return false;
    }
    return true;
}

} // namespace Tovin
