/*
 * Collects scenes, assets and the app binary in memory and turns them into a pack file when Write
 * is called. The Add methods only store record writers, which run inside Write, so whatever they
 * refer to must stay valid until then. Write checks the scene lists, reserves the index, writes
 * the records and then goes back to fill the index in. The space IndexSize reserves must match
 * what WriteIndex writes byte for byte, or the index would run into the first record or leave a
 * gap. The steps that can fail report through Fail, which keeps the message in m_Error.
 */
#include "PackTools/PackWriter.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "PackTools/PartialFile.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin {

// Wraps the text in a record writer, so both kinds of scene take the same path through Write. The
// lambda owns the moved text. The size is the difference between two stream positions, so it
// covers everything WriteString puts out, not just the characters.
void PackWriter::AddScene(AssetHandle handle, std::string yaml, uint16_t flags)
{
    AddScene(handle, flags, [yaml = std::move(yaml)](StreamWriter& stream, AssetSerializationInfo& info) {
        info.Offset = stream.GetStreamPosition();
        stream.WriteString(yaml);
        info.Size = stream.GetStreamPosition() - info.Offset;
        return true;
    });
}

void PackWriter::AddScene(AssetHandle handle, uint16_t flags, RecordWriter writeRecord)
{
    m_Scenes[handle] = SceneEntry { flags, std::move(writeRecord) };
}

void PackWriter::AddAsset(const std::vector<AssetHandle>& sceneHandles, AssetHandle handle, AssetType type, uint16_t flags,
                          RecordWriter writeRecord)
{
    // Creates an empty entry the first time and finds the existing one later, so scenes add up
    // while type, flags and writer are overwritten. Adding with scenes {1, 2} and then {2, 3}
    // leaves {1, 2, 3}.
    AssetEntry& entry = m_Assets[handle];
    for (AssetHandle scene : sceneHandles) {
        // Each scene may be in the list only once: IndexSize counts the list's length, while
        // WriteIndex writes one entry per scene that contains the asset.
        if (std::find(entry.Scenes.begin(), entry.Scenes.end(), scene) == entry.Scenes.end())
            entry.Scenes.push_back(scene);
    }
    entry.Type = type;
    entry.Flags = flags;
    entry.WriteRecord = std::move(writeRecord);
}

void PackWriter::SetAppBinary(Buffer binary)
{
    m_AppBinary.assign(binary.Data, binary.Data + binary.Size);
}

// Returns false so that callers can write "return Fail(...)" or "|| Fail(...)". It is const
// because Write is, which is why m_Error is mutable.
bool PackWriter::Fail(std::string error) const
{
    m_Error = std::move(error);
    return false;
}

// Runs before any file is created. WriteIndex reaches assets through the scenes, so an asset under
// no known scene would have a record that no index entry points to.
bool PackWriter::CheckScenes() const
{
    for (const auto& [handle, asset] : m_Assets) {
        if (asset.Scenes.empty())
            return Fail(fmt::format("asset {} is listed under no scene", uint64_t(handle)));
        for (AssetHandle scene : asset.Scenes) {
            if (!m_Scenes.contains(scene))
                return Fail(fmt::format("asset {} names scene {}, which the pack does not hold", uint64_t(handle), uint64_t(scene)));
        }
    }
    return true;
}

// Assets count once per scene that lists them: two scenes, with one asset under both and another
// under one, need the fixed part, two scene entries and three asset entries.
uint64_t PackWriter::IndexSize() const
{
    uint64_t size = AssetPackFile::IndexFixedSize + m_Scenes.size() * AssetPackFile::SceneEntrySize;
    for (const auto& [handle, asset] : m_Assets)
        size += asset.Scenes.size() * AssetPackFile::AssetEntrySize;
    return size;
}

bool PackWriter::WriteRecord(StreamWriter& stream, const RecordWriter& writeRecord, const std::string& what,
                             AssetSerializationInfo& info) const
{
    uint64_t start = stream.GetStreamPosition();
    // An empty std::function would throw when called, so it is tested first.
    if (!writeRecord || !writeRecord(stream, info))
        return Fail(fmt::format("the record of {} could not be written", what));
    uint64_t end = stream.GetStreamPosition();
    // The order matters: once the offset is known to be at most `end`, the subtraction cannot
    // wrap, and no sum of offset and size can overflow. With bytes 100 to 150 written, offset 120
    // passes with size 30 and fails with 31.
    if (info.Offset < start || info.Offset > end || info.Size > end - info.Offset) {
        return Fail(fmt::format("{} reports its record at {} ({} bytes) outside the bytes it wrote ({} to {})", what, info.Offset,
                                info.Size, start, end));
    }
    return true;
}

bool PackWriter::WriteRecords(StreamWriter& stream, std::map<AssetHandle, AssetSerializationInfo>& scenes,
                              std::map<AssetHandle, AssetSerializationInfo>& assets, AssetSerializationInfo& app) const
{
    for (const auto& [handle, scene] : m_Scenes) {
        // scenes[handle] creates the entry that WriteRecord fills in. WriteIndex looks up every
        // handle with at(), so it relies on each one having been added here.
        if (!WriteRecord(stream, scene.WriteRecord, fmt::format("scene {}", uint64_t(handle)), scenes[handle]))
            return false;
    }
    for (const auto& [handle, asset] : m_Assets) {
        if (!WriteRecord(stream, asset.WriteRecord, fmt::format("asset {} ({})", uint64_t(handle), AssetTypeToString(asset.Type)),
                         assets[handle]))
            return false;
    }
    app.Offset = stream.GetStreamPosition();
    stream.WriteBuffer(Buffer(m_AppBinary.data(), m_AppBinary.size()));
    app.Size = stream.GetStreamPosition() - app.Offset;
    return stream.IsStreamGood() || Fail("the file could not be written");
}

// The field widths go with the size constants IndexSize uses: 20 bytes for the fixed part, 30 per
// scene and 32 per asset entry. A field added here needs its constant changed too.
void PackWriter::WriteIndex(StreamWriter& stream, const std::map<AssetHandle, AssetSerializationInfo>& scenes,
                            const std::map<AssetHandle, AssetSerializationInfo>& assets, const AssetSerializationInfo& app) const
{
    stream.WriteRaw<uint64_t>(app.Offset);
    stream.WriteRaw<uint64_t>(app.Size);
    stream.WriteRaw<uint32_t>(uint32_t(m_Scenes.size()));
    for (const auto& [sceneHandle, scene] : m_Scenes) {
        // Assets know their scenes but not the reverse, so each scene searches all assets. The
        // list is gathered first because its length is written before its entries.
        std::vector<AssetHandle> listed;
        for (const auto& [assetHandle, asset] : m_Assets) {
            if (std::find(asset.Scenes.begin(), asset.Scenes.end(), sceneHandle) != asset.Scenes.end())
                listed.push_back(assetHandle);
        }
        const AssetSerializationInfo& record = scenes.at(sceneHandle);
        stream.WriteRaw<uint64_t>(sceneHandle);
        stream.WriteRaw<uint64_t>(record.Offset);
        stream.WriteRaw<uint64_t>(record.Size);
        stream.WriteRaw<uint16_t>(scene.Flags);
        stream.WriteRaw<uint32_t>(uint32_t(listed.size()));
        for (AssetHandle assetHandle : listed) {
            const AssetEntry& asset = m_Assets.at(assetHandle);
            const AssetSerializationInfo& info = assets.at(assetHandle);
            stream.WriteRaw<uint64_t>(assetHandle);
            stream.WriteRaw<uint64_t>(info.Offset);
            stream.WriteRaw<uint64_t>(info.Size);
            stream.WriteRaw<uint16_t>(uint16_t(asset.Type));
            stream.WriteRaw<uint16_t>(asset.Flags);
            stream.WriteZero(4);
        }
    }
}

bool PackWriter::Write(const std::filesystem::path& path, uint64_t buildVersion) const
{
    // Drops the message of an earlier call, so GetError speaks only of this one.
    m_Error.clear();
    if (!CheckScenes())
        return false;

    return WriteThroughPartialFile(path, [&](const std::filesystem::path& temporary) {
        FileStreamWriter stream(temporary);
        if (!stream.IsStreamGood())
            return Fail(fmt::format("'{}' could not be created", temporary.string()));
        AssetPackFile::FileHeader header;
        header.BuildVersion = buildVersion;
        stream.WriteRaw(header.HeaderID);
        stream.WriteRaw(header.Version);
        stream.WriteRaw(header.BuildVersion);
        // Zeros hold the index's place, so the records that follow land at their final offsets.
        stream.WriteZero(IndexSize());

        std::map<AssetHandle, AssetSerializationInfo> scenes, assets;
        AssetSerializationInfo app;
        if (!WriteRecords(stream, scenes, assets, app))
            return false;
        // HeaderSize has to equal the bytes of the three header fields above, since the index
        // starts right after them.
        stream.SetStreamPosition(AssetPackFile::HeaderSize);
        WriteIndex(stream, scenes, assets, app);
        return stream.Close() || Fail("the file could not be written");
    }, m_Error);
}

} // namespace Tovin
