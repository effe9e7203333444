/*
 * Packs a MuJoCo scene with all the files it depends on into one binary record, and rebuilds a
 * scene from such a record. WriteRecord lays down magic, version, a reserved field, file count,
 * root name, data size, the file table and then the file bytes; ReadRecord takes them in exactly
 * that order, so the two must change together. Offsets in the table count from the start of the
 * data block, not of the record. Loading in the editor only resolves a path, and the dependencies
 * are listed when packing.
 */
#include "Tovin/Physics/Assets/MujocoSceneSerializer.h"

#include <new>

#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/MjcfSpec.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/BoundedReader.h"
#include "Tovin/Serialization/FileStream.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

// The size of a table entry whose name is empty: three 8-byte fields. ReadRecord passes it to
// ReadCount as the least each counted file must occupy.
constexpr uint64_t EntryMinimumSize = 24; // name length, offset and size

// Both paths are made canonical first, so links and ".." can't give one file two spellings. The
// name is relative to the root directory with forward slashes: "scene/meshes/../a.stl" under
// "scene" becomes "a.stl".
std::string EntryName(const std::filesystem::path& file, const std::filesystem::path& rootDirectory)
{
    std::error_code ignored;
    const std::filesystem::path canonicalFile = std::filesystem::weakly_canonical(file, ignored);
    const std::filesystem::path canonicalRoot = std::filesystem::weakly_canonical(rootDirectory, ignored);
    return canonicalFile.lexically_relative(canonicalRoot).lexically_normal().generic_string();
}

} // namespace

bool MujocoSceneSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    if (!path)
        return false;
    // The scene is created from the path alone; this function neither tests that the file exists
    // nor reads it.
    Ref<MujocoSceneAsset> scene = Ref<MujocoSceneAsset>::Create(*path);
    scene->Handle = metadata.Handle;
    asset = scene;
    return true;
}

bool MujocoSceneSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream,
                                                 AssetSerializationInfo& info) const
{
    info.Offset = stream.GetStreamPosition();
    // Metadata with source paths is asked of the editor's asset manager; under any other manager
    // the lookup goes on with NullAssetMetadata.
    const auto* editor = dynamic_cast<const EditorAssetManager*>(Project::GetAssetManager().Raw());
    const AssetMetadata metadata = editor ? editor->GetMetadata(handle) : NullAssetMetadata;
    const std::optional<std::filesystem::path> root = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    if (!root || !FileSystem::Exists(*root)) {
        TV_CORE_ERROR("MuJoCo scene root file does not exist: {}",
                      root ? root->string() : (Project::GetAssetDirectory() / metadata.FilePath).string());
        info.Size = 0;
        return false;
    }
    // Nothing from outside the project goes into its pack.
    const Ref<Project> project = Project::GetActive();
    return WriteRecord(*root, metadata.FilePath, stream, info, project ? project->Config.ProjectDirectory : std::filesystem::path());
}

bool MujocoSceneSerializer::WriteRecord(const std::filesystem::path& root, const std::filesystem::path& rootName,
                                        StreamWriter& stream, AssetSerializationInfo& info,
                                        const std::filesystem::path& projectDirectory)
{
    // Set here as well as in SerializeToAssetPack, because this function is public and can be
    // called on its own.
    info.Offset = stream.GetStreamPosition();
    std::vector<std::filesystem::path> files;
    std::string error;
    // Runs before the first write, so a scene that does not parse leaves the stream as it was. An
    // empty list counts as failure too, so a written record names at least one file.
    if (!MjcfSpec::ListDependencies(root, files, error, projectDirectory) || files.empty()) {
        TV_CORE_ERROR("mju_getXMLDependencies returned no files for: {}", root.string());
        if (!error.empty())
            TV_CORE_ERROR("MuJoCo XML Parse Error: {0}", error);
        info.Size = 0;
        return false;
    }
    stream.WriteRaw(Magic);
    stream.WriteRaw(Version);
    // The reserved field, which fills bytes 6 and 7 and puts the file count at byte 8.
    stream.WriteRaw(uint16_t(0));
    stream.WriteRaw(uint32_t(files.size()));
    stream.WriteString(rootName.lexically_normal().generic_string());
    const uint64_t sizePosition = stream.GetStreamPosition();
    // Holds the place of the data size, which is known only after every file has been read.
    stream.WriteZero(8);

    // All files are read before the table is written, since the table needs their sizes. The
    // buffers are freed by hand, so each early return in the loop below must call release first.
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
    // Offsets are running sums: files of 100 and 40 bytes get offsets 0 and 100, and the data size
    // becomes 140.
    uint64_t offset = 0;
    for (const auto& [name, bytes] : contents) {
        stream.WriteString(name);
        stream.WriteRaw(offset);
        stream.WriteRaw(bytes.Size);
        offset += bytes.Size;
    }
    // Fills in the data size and returns to the end; without the second seek the file bytes would
    // overwrite the table.
    const uint64_t end = stream.GetStreamPosition();
    stream.SetStreamPosition(sizePosition);
    stream.WriteRaw(offset);
    stream.SetStreamPosition(end);
    // Must go in the same order as the table loop, or the offsets would point at the wrong files.
    // Each buffer is released once written.
    for (auto& [name, bytes] : contents) {
        stream.WriteData(reinterpret_cast<const char*>(bytes.Data), bytes.Size);
        bytes.Release();
    }
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> MujocoSceneSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    stream.SetStreamPosition(info.PackedOffset);
    // The cast only serves to name the file in log messages; another kind of stream gets a general
    // name.
    const auto* file = dynamic_cast<const FileStreamReader*>(&stream);
    return ReadRecord(stream, file ? file->GetPath().string() : std::string("the asset pack"), info.PackedSize);
}

// Offsets in the messages are the file's: the record's start plus the reader's position in it.
Ref<MujocoSceneAsset> MujocoSceneSerializer::ReadRecord(StreamReader& stream, const std::string& file, uint64_t size)
{
    const uint64_t start = stream.GetStreamPosition();
    // The reader works within size bytes and reports damage through the callback, so the plain
    // returns after failed reads below need no message of their own.
    BoundedReader in(stream, size, [&](const BoundedReader::Damage& damage) {
        TV_CORE_ERROR("Damaged MuJoCo scene pack record in '{}' at byte {}: {}", file, start + damage.Offset,
                      BoundedReader::Describe(damage));
    });
    uint32_t magic = 0;
    uint16_t version = 0;
    uint16_t reserved = 0;
    uint32_t count = 0;
    if (!in.Read(magic, "the magic") || !in.Read(version, "the version"))
        return nullptr;
    // Magic and version are checked before anything else is read, so foreign data is reported as
    // such and not as a damaged table.
    if (magic != Magic) {
        TV_CORE_ERROR("Invalid MuJoCo scene pack magic (expected {}, got {}) in '{}' at byte {}", Magic, magic, file, start);
        return nullptr;
    }
    if (version != Version) {
        TV_CORE_ERROR("Unsupported MuJoCo scene pack version: {} in '{}' at byte {}", version, file, start + 4);
        return nullptr;
    }
    // Every count and length is checked against the bytes left before anything is allocated for it.
    std::string rootName;
    uint64_t dataSize = 0;
    // The chain stops at the first failed read. The reserved value is read only to step over it.
    if (!in.Read(reserved, "the reserved field") || !in.ReadCount(count, EntryMinimumSize, "the file table") ||
        !in.ReadString(rootName, "the root file name") || !in.Read(dataSize, "the data size"))
        return nullptr;
    // Remembered for the messages below, which point at the size field although the reader has
    // moved past the table by then.
    const uint64_t dataSizeAt = in.Position() - sizeof(dataSize);
    std::vector<MujocoPackedFile> files(count);
    for (MujocoPackedFile& entry : files) {
        if (!in.ReadString(entry.Name, "a file name") || !in.Read(entry.Offset, "a file offset") ||
            !in.Read(entry.Size, "a file size"))
            return nullptr;
    }
    if (dataSize == 0) {
        TV_CORE_ERROR("Failed to allocate memory for MuJoCo scene blob (size {}) in '{}' at byte {}", dataSize, file,
                      start + dataSizeAt);
        return nullptr;
    }
    // Comes before the allocation, so a corrupt size is reported as damage instead of requesting a
    // block the record could not fill.
    if (dataSize > in.Left()) {
        in.Fail({BoundedReader::Fault::DoesNotFit, in.Position(), "the data block", dataSize, in.Left()});
        return nullptr;
    }
    Buffer blob;
    try {
        blob.Allocate(dataSize);
    } catch (const std::bad_alloc&) {
        TV_CORE_ERROR("Failed to allocate memory for MuJoCo scene blob (size {}) in '{}' at byte {}", dataSize, file,
                      start + dataSizeAt);
        return nullptr;
    }
    // After a short read the blob has no other owner and must be released here; on success it is
    // handed to the scene and not released.
    if (!in.ReadInto(blob.Data, dataSize, "the data block")) {
        blob.Release();
        return nullptr;
    }
    return Ref<MujocoSceneAsset>::Create(std::filesystem::path(rootName), std::move(files), blob);
}

} // namespace Tovin
