/*
 * Reads and writes the YAML documents of Mesh and StaticMesh through one set of templates, for
 * asset files as well as pack records. Reading has two stages: Parse turns text into a node, and
 * ReadRoot runs the type's reader on it, each catching the YAML exceptions of its own stage. The
 * class methods at the end choose the asset type and pass their static reader or writer into the
 * helpers. A document refers to its mesh source by handle, and that handle is recorded as the
 * mesh's dependency.
 */
#include "Tovin/Renderer/Assets/MeshSerializer.h"

#include <optional>
#include <type_traits>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Asset/UnsignedListYAML.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

std::string WriteDocument(AssetHandle source, const std::vector<uint32_t>& submeshes)
{
    // A source that the manager reports as a memory asset is written as handle 0. Without a
    // manager the handle is written unchanged.
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (manager && manager->IsMemoryAsset(source))
        source = 0;
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << "Mesh" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "MeshSource" << YAML::Value << uint64_t(source);
    out << YAML::Key << "SubmeshIndices" << YAML::Value;
    Utils::EmitUnsignedList(out, submeshes);
    out << YAML::EndMap << YAML::EndMap;
    return std::string(out.c_str(), out.size());
}

template <typename T>
bool ReadDocument(const YAML::Node& root, bool generateCollidersDefault, Ref<T>& mesh)
{
    const YAML::Node document = root["Mesh"];
    if (!document.IsDefined())
        return false;
    // "MeshAsset" is tried first and wins if a document has both keys. A document with neither is
    // refused without a log line, unlike one whose handle does not convert.
    const YAML::Node oldSource = document["MeshAsset"];
    const YAML::Node source = oldSource.IsDefined() ? oldSource : document["MeshSource"];
    if (!source.IsDefined())
        return false;
    const AssetHandle handle = source.as<uint64_t>();
    const std::vector<uint32_t> submeshes = Utils::ReadUnsignedList(document["SubmeshIndices"]);
    const YAML::Node colliders = document["GenerateColliders"];
    // A value that is no boolean falls back to the default, whereas the handle above has no
    // fallback: its failed conversion throws and ReadRoot turns that into a failed load.
    const bool generateColliders = colliders.IsDefined() ? colliders.as<bool>(generateCollidersDefault)
                                                         : generateCollidersDefault;
    mesh = Ref<T>::Create(handle, submeshes, generateColliders);
    return true;
}

// No value means the text did not parse. Empty text does parse, to a null node, and is turned down
// later because it has no "Mesh" key.
std::optional<YAML::Node> Parse(const std::string& text, const std::string& where)
{
    try {
        return YAML::Load(text);
    } catch (const YAML::Exception& e) {
        TV_CORE_ERROR_TAG("Mesh", "Failed to deserialize mesh '{0}': {1}", where, e.what());
        return std::nullopt;
    }
}

template <typename T, typename Read>
bool ReadRoot(const YAML::Node& root, const std::string& where, Ref<T>& mesh, Read read)
{
    // Parsing succeeded by now, but subscripts and conversions in the reader can still throw, for
    // example on "MeshSource: abc".
    try {
        return read(root, mesh);
    } catch (const YAML::Exception& e) {
        TV_CORE_ERROR_TAG("Mesh", "Failed to deserialize mesh '{0}': {1}", where, e.what());
        return false;
    }
}

template <typename T, typename Read>
bool ReadText(const std::string& text, const std::string& where, Ref<T>& mesh, Read read)
{
    const std::optional<YAML::Node> root = Parse(text, where);
    return root && ReadRoot(*root, where, mesh, read);
}

std::string AssetFilePath(const AssetMetadata& metadata)
{
    // A plain join for messages; WriteAssetFile takes the path it writes to from ConfineAssetPath.
    return (Project::GetAssetDirectory() / metadata.FilePath).string();
}

void WriteAssetFile(const AssetMetadata& metadata, const std::string& text)
{
    const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    std::string error;
    if (!path || !WriteFileReplacing(*path, text, error))
        TV_CORE_ERROR("Failed to serialize mesh to file '{0}'", path ? path->string() : AssetFilePath(metadata));
}

template <typename T, typename Read>
bool LoadFile(const AssetMetadata& metadata, Ref<Asset>& asset, Read read)
{
    const std::string where = AssetFilePath(metadata);
    // The node is kept instead of calling ReadText, because the dependencies are taken from the
    // same node once the mesh has been read. A failed load returns before that and leaves the
    // recorded dependencies alone.
    const std::optional<YAML::Node> root = Parse(AssetSerializer::ReadAssetText(metadata), where);
    Ref<T> mesh;
    if (!root || !ReadRoot(*root, where, mesh, read))
        return false;
    mesh->Handle = metadata.Handle;
    MeshSerializer::RegisterDependenciesFromYAML(*root, metadata.Handle);
    asset = mesh;
    return true;
}

template <typename T, typename Write>
bool WritePackRecord(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info, Write write)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset || asset->GetAssetType() != T::GetStaticType()) {
        TV_CORE_ERROR_TAG("Mesh", "Asset {0} is not a loaded {1} asset", uint64_t(handle),
                          AssetTypeToString(T::GetStaticType()));
        return false;
    }
    // Built before the offset is taken, so the range from Offset over Size holds the string record
    // and nothing else.
    const std::string text = write(asset.As<T>());
    info.Offset = stream.GetStreamPosition();
    stream.WriteString(text);
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

template <typename T, typename Read>
Ref<Asset> ReadPackRecord(StreamReader& stream, const AssetPackAssetInfo& info, Read read)
{
    stream.SetStreamPosition(info.PackedOffset);
    std::string text;
    stream.ReadString(text);
    // Tested before parsing, since a cut-off text could still be valid YAML and give a wrong mesh.
    if (!stream.IsStreamGood()) {
        TV_CORE_ERROR_TAG("Mesh", "Failed to deserialize mesh '{0}': {1}", "asset pack", "the record is truncated");
        return nullptr;
    }
    Ref<T> mesh;
    return ReadText(text, "asset pack", mesh, read) ? Ref<Asset>(mesh) : nullptr;
}

} // namespace

template <typename T>
std::string MeshDocumentSerializer<T>::SerializeToYAML(const Ref<T>& mesh)
{
    bool all = false;
    if constexpr (std::is_same_v<T, Mesh>) {
        // Only the counts are compared.
        Ref<Asset> source = AssetManager::GetAsset<Asset>(mesh->GetMeshSource());
        // With a source of 3 submeshes, a mesh listing 3 indices is written with an empty list,
        // while one listing 2 keeps both. A source that is not available, or is of another type,
        // leaves the list written in full.
        all = source && source->GetAssetType() == AssetType::MeshSource &&
              source.template As<MeshSource>()->GetSubmeshes().size() == mesh->GetSubmeshIndices().size();
    }
    return WriteDocument(mesh->GetMeshSource(), all ? std::vector<uint32_t>() : mesh->GetSubmeshIndices());
}

template <typename T>
bool MeshDocumentSerializer<T>::DeserializeFromYAML(const YAML::Node& root, Ref<T>& mesh)
{
    // The second argument is the default for "GenerateColliders": true for StaticMesh, false for
    // Mesh.
    return ReadDocument(root, std::is_same_v<T, StaticMesh>, mesh);
}

template <typename T>
bool MeshDocumentSerializer<T>::DeserializeFromText(const std::string& text, const std::string& where, Ref<T>& mesh)
{
    return ReadText(text, where, mesh, DeserializeFromYAML);
}

template <typename T>
void MeshDocumentSerializer<T>::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    if constexpr (std::is_same_v<T, Mesh>)
        TV_CORE_WARN("Serializing to {0}", AssetFilePath(metadata));
    WriteAssetFile(metadata, SerializeToYAML(asset.As<T>()));
}

template <typename T>
bool MeshDocumentSerializer<T>::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    return LoadFile<T>(metadata, asset, DeserializeFromYAML);
}

template <typename T>
void MeshDocumentSerializer<T>::RegisterDependencies(const AssetMetadata& metadata) const
{
    const std::optional<YAML::Node> root = Parse(ReadAssetText(metadata), AssetFilePath(metadata));
    // Text that does not parse is passed on as a null node, so the old dependencies are still
    // dropped and handle 0 is registered.
    MeshSerializer::RegisterDependenciesFromYAML(root.value_or(YAML::Node()), metadata.Handle);
}

template <typename T>
bool MeshDocumentSerializer<T>::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream,
                                                     AssetSerializationInfo& info) const
{
    return WritePackRecord<T>(handle, stream, info, SerializeToYAML);
}

template <typename T>
Ref<Asset> MeshDocumentSerializer<T>::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    return ReadPackRecord<T>(stream, info, DeserializeFromYAML);
}

// The template bodies are in this source file, so other translation units link against these two
// instantiations. Another asset type needs its own line here.
template class MeshDocumentSerializer<Mesh>;
template class MeshDocumentSerializer<StaticMesh>;

void MeshSerializer::RegisterDependenciesFromYAML(const YAML::Node& root, AssetHandle handle)
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (!manager)
        return;
    manager->DeregisterDependencies(handle);
    AssetHandle source = 0;
    try {
        const YAML::Node document = root["Mesh"];
        const YAML::Node value = document.IsDefined() ? document["MeshSource"] : YAML::Node();
        if (value.IsDefined())
            source = value.as<uint64_t>();
    } catch (const YAML::Exception&) {
        // The conversion threw before the assignment, so an unreadable handle ends up like an
        // absent one: 0 is registered.
        source = 0;
    }
    manager->RegisterDependency(source, handle);
}

} // namespace Tovin
