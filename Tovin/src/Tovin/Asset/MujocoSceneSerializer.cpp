/*
 * Packs a MuJoCo scene as one self-contained record and reads it back. WriteRecord asks MjcfSpec
 * for the files the root XML depends on, loads them all, then writes a header, the root name, the
 * data size, a table of names with offsets and sizes, and the file bytes end to end. ReadRecord
 * walks the same fields in the same order, so a change to one needs the same change to the other.
 * Loading from the project folder instead only confines the path and builds the asset around it.
 */
#include "Tovin/Asset/MujocoSceneSerializer.h"

#include <new>

#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MjcfSpec.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Serialization/AssetPackFile.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

// The smallest entry has an empty name, which leaves three 8-byte fields.
constexpr uint64_t EntryMinimumSize = 24; // name length, offset and size

// Names a file relative to the root file's directory, with forward slashes on every platform. Both
// paths are made canonical first, since a purely lexical comparison would be misled by links or
// differing spellings: for the directory /a/scenes, the file /a/scenes/../meshes/x.obj becomes
// ../meshes/x.obj.
std::string EntryName(const std::filesystem::path& file, const std::filesystem::path& rootDirectory)
{
    std::error_code ignored;
    const std::filesystem::path canonicalFile = std::filesystem::weakly_canonical(file, ignored);
    const std::filesystem::path canonicalRoot = std::filesystem::weakly_canonical(rootDirectory, ignored);
    return canonicalFile.lexically_relative(canonicalRoot).lexically_normal().generic_string();
}

// Reads a u64-length string whose length must fit in the bytes left; false when it does not.
bool ReadCheckedString(StreamReader& stream, std::string& text, uint64_t& at, std::string& reason)
{
    uint64_t length = 0;
    // Taken before the length is read, so an error message points at the start of the string
    // field.
    at = stream.GetStreamPosition();
    stream.ReadRaw(length);
    // GetStreamSize serves here as the count of unread bytes; a failed length read counts as none
    // left.
    const uint64_t left = stream.IsStreamGood() ? stream.GetStreamSize() : 0;
    if (!stream.IsStreamGood() || length > left) {
        reason = fmt::format("a name of {} bytes does not fit in the {} bytes left", length, left);
        return false;
    }
    text.assign(length, '\0');
    if (length)
        stream.ReadData(text.data(), length);
    return stream.IsStreamGood();
}

// Gives the null result itself, so that ReadRecord can log and leave in a single return statement.
Ref<MujocoSceneAsset> Damaged(uint64_t at, const std::string& reason)
{
    TV_CORE_ERROR("Damaged MuJoCo scene pack record at byte {}: {}", at, reason);
    return nullptr;
}

} // namespace

bool MujocoSceneSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    if (!path)
        return false;
    Ref<MujocoSceneAsset> scene = Ref<MujocoSceneAsset>::Create(*path);
    scene->Handle = metadata.Handle;
    asset = scene;
    return true;
}

bool MujocoSceneSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream,
                                                 AssetSerializationInfo& info) const
{
    info.Offset = stream.GetStreamPosition();
    // The cast gives null when the active manager is not the editor's; the null metadata then
    // stands in for the lookup.
    const auto* editor = dynamic_cast<const EditorAssetManager*>(Project::GetAssetManager().Raw());
    const AssetMetadata metadata = editor ? editor->GetMetadata(handle) : NullAssetMetadata;
    const std::optional<std::filesystem::path> root = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    if (!root || !FileSystem::Exists(*root)) {
        // The confined path is empty when it was refused, so the message falls back to the plain
        // joined path.
        TV_CORE_ERROR("MuJoCo scene root file does not exist: {}",
                      root ? root->string() : (Project::GetAssetDirectory() / metadata.FilePath).string());
        info.Size = 0;
        return false;
    }
    return WriteRecord(*root, metadata.FilePath, stream, info);
}

bool MujocoSceneSerializer::WriteRecord(const std::filesystem::path& root, const std::filesystem::path& rootName,
                                        StreamWriter& stream, AssetSerializationInfo& info)
{
    info.Offset = stream.GetStreamPosition();
    std::vector<std::filesystem::path> files;
    std::string error;
    // The dependency list is settled before the first byte is written, so failing here leaves the
    // stream where it was.
    if (!MjcfSpec::ListDependencies(root, files, error) || files.empty()) {
        TV_CORE_ERROR("mju_getXMLDependencies returned no files for: {}", root.string());
        if (!error.empty())
            TV_CORE_ERROR("MuJoCo XML Parse Error: {0}", error);
        info.Size = 0;
        return false;
    }
    stream.WriteRaw(Magic);
    stream.WriteRaw(Version);
    // A reserved field, which ReadRecord reads past without looking at its value.
    stream.WriteRaw(uint16_t(0));
    stream.WriteRaw(uint32_t(files.size()));
    stream.WriteString(rootName.lexically_normal().generic_string());
    // The total is known only after the table has been written, so eight zero bytes hold its place
    // until then.
    const uint64_t sizePosition = stream.GetStreamPosition();
    stream.WriteZero(8);

    // These buffers are released by hand: through release() on the error returns, and one by one
    // after writing on success.
    std::vector<std::pair<std::string, Buffer>> contents;
    auto release = [&]() {
        for (auto& [name, bytes] : contents)
            bytes.Release();
    };
    for (const std::filesystem::path& file : files) {
        if (!FileSystem::Exists(file)) {
            TV_CORE_ERROR("MuJoCo dependency missing: {}", file.string());
            release();
            return false;
        }
        Buffer bytes = FileSystem::ReadBytes(file);
        if (!bytes) {
            TV_CORE_ERROR("Failed to read MuJoCo dependency: {}", file.string());
            release();
            return false;
        }
        contents.emplace_back(EntryName(file, root.parent_path()), bytes);
    }
    // Offsets count from the start of the data block, not of the record. Files of 100, 40 and 10
    // bytes get the offsets 0, 100 and 140, and the final value, 150, is the data size.
    uint64_t offset = 0;
    for (const auto& [name, bytes] : contents) {
        stream.WriteString(name);
        stream.WriteRaw(offset);
        stream.WriteRaw(bytes.Size);
        offset += bytes.Size;
    }
    const uint64_t end = stream.GetStreamPosition();
    // Goes back to fill in the data size, then returns to the end; without the return the file
    // bytes would overwrite the table.
    stream.SetStreamPosition(sizePosition);
    stream.WriteRaw(offset);
    stream.SetStreamPosition(end);
    // Must run in the same order as the table loop, because the offsets written there assume it.
    for (auto& [name, bytes] : contents) {
        stream.WriteData(reinterpret_cast<const char*>(bytes.Data), bytes.Size);
        bytes.Release();
    }
    // Covers the whole record from the magic number on, not just the data block.
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> MujocoSceneSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    stream.SetStreamPosition(info.PackedOffset);
    return ReadRecord(stream);
}

Ref<MujocoSceneAsset> MujocoSceneSerializer::ReadRecord(StreamReader& stream)
{
    uint32_t magic = 0;
    uint16_t version = 0;
    uint16_t reserved = 0;
    uint32_t count = 0;
    stream.ReadRaw(magic);
    stream.ReadRaw(version);
    stream.ReadRaw(reserved);
    stream.ReadRaw(count);
    if (magic != Magic) {
        TV_CORE_ERROR("Invalid MuJoCo scene pack magic (expected {}, got {})", Magic, magic);
        return nullptr;
    }
    if (version != Version) {
        TV_CORE_ERROR("Unsupported MuJoCo scene pack version: {}", version);
        return nullptr;
    }
    // Every count and length is checked against the bytes left before anything is allocated for it.
    uint64_t at = stream.GetStreamPosition();
    // Tested before count is used, since a failed read leaves no meaningful value in it.
    if (!stream.IsStreamGood())
        return Damaged(at, "the header is cut short");
    // With 100 bytes left at most 100 / 24 = 4 entries can fit, so a count of 5 is refused before
    // the vector is sized.
    if (const uint64_t left = stream.GetStreamSize(); count > left / EntryMinimumSize)
        return Damaged(at, fmt::format("{} file entries do not fit in the {} bytes left", count, left));
    std::string rootName;
    std::string reason;
    if (!ReadCheckedString(stream, rootName, at, reason))
        return Damaged(at, reason);
    uint64_t dataSize = 0;
    stream.ReadRaw(dataSize);
    std::vector<MujocoPackedFile> files(count);
    for (MujocoPackedFile& file : files) {
        if (!ReadCheckedString(stream, file.Name, at, reason))
            return Damaged(at, reason);
        stream.ReadRaw(file.Offset);
        stream.ReadRaw(file.Size);
    }
    // Moves the reported position to the end of the table, as the checks from here on concern what
    // follows it.
    at = stream.GetStreamPosition();
    if (!stream.IsStreamGood())
        return Damaged(at, "the file table is cut short");
    // An empty data block is refused before any allocation, under the same message as a failed
    // one.
    if (dataSize == 0) {
        TV_CORE_ERROR("Failed to allocate memory for MuJoCo scene blob (size {})", dataSize);
        return nullptr;
    }
    if (const uint64_t left = stream.GetStreamSize(); dataSize > left)
        return Damaged(at, fmt::format("a data block of {} bytes does not fit in the {} bytes left", dataSize, left));
    Buffer blob;
    // A size that fits in the stream can still exceed the free memory, so running out is reported
    // as a failed load instead of being thrown to the caller.
    try {
        blob.Allocate(dataSize);
    } catch (const std::bad_alloc&) {
        TV_CORE_ERROR("Failed to allocate memory for MuJoCo scene blob (size {})", dataSize);
        return nullptr;
    }
    stream.ReadData(reinterpret_cast<char*>(blob.Data), dataSize);
    if (!stream.IsStreamGood()) {
        // The blob has not been handed to an asset yet, so this return has to free it.
        blob.Release();
        return Damaged(at, "the data block is cut short");
    }
    // The asset receives the blob together with the table whose offsets point into it; nothing is
    // released here after this.
    return Ref<MujocoSceneAsset>::Create(std::filesystem::path(rootName), std::move(files), blob);
}

} // namespace Tovin
