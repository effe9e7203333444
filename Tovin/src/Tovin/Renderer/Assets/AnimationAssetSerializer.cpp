/*
 * Turns animation assets into YAML text and back, for files and asset packs alike. Loading parses
 * the text, settles which mesh source and mesh the document means, requires both to be available,
 * picks the clip name and the root-motion settings, and only then creates the asset. Dependencies
 * are registered from the document rather than from the asset, so that a document whose asset
 * cannot be created still gets its links. The file and pack load paths catch YAML exceptions in
 * small helpers and answer with false or null.
 */
#include "Tovin/Renderer/Assets/AnimationAssetSerializer.h"

#include <optional>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

// A missing key and a value that does not convert both give the fallback, so a PlaybackSpeed of
// "fast" reads as 1.0 instead of failing the document.
template <typename T>
T ValueOr(const YAML::Node& node, T fallback)
{
    return node.IsDefined() ? node.as<T>(fallback) : fallback;
}

AssetHandle HandleOf(const YAML::Node& node) { return ValueOr<uint64_t>(node, 0); }

// A sequence of exactly three booleans; anything else clears all three.
glm::bvec3 BoolMask(const YAML::Node& node)
{
    glm::bvec3 mask(false);
    if (!node.IsDefined() || !node.IsSequence() || node.size() != 3)
        return mask;
    for (int i = 0; i < 3; i++)
        if (!YAML::convert<bool>::decode(node[i], mask[i]))
            return glm::bvec3(false);
    return mask;
}

// The type is compared before the cast, so a handle to another kind of asset counts as not
// available.
template <typename T>
Ref<T> Available(AssetHandle handle)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    return asset && asset->GetAssetType() == T::GetStaticType() ? asset.As<T>() : nullptr;
}

std::optional<YAML::Node> Parse(const std::string& text, const std::string& where)
{
    try {
        return YAML::Load(text);
    } catch (const YAML::Exception& e) {
        TV_CORE_ERROR_TAG("Animation", "Failed to deserialize animation asset '{0}': {1}", where, e.what());
        return std::nullopt;
    }
}

// Logs what the reader throws, such as a lookup in a scalar root. A plain false passes through
// without a log line from here, for instance when the mesh is not available.
bool ReadRoot(const YAML::Node& root, const std::string& where, Ref<AnimationAsset>& animation)
{
    try {
        return AnimationAssetSerializer::DeserializeFromYAML(root, animation);
    } catch (const YAML::Exception& e) {
        TV_CORE_ERROR_TAG("Animation", "Failed to deserialize animation asset '{0}': {1}", where, e.what());
        return false;
    }
}

std::string AssetFilePath(const AssetMetadata& metadata)
{
    return (Project::GetAssetDirectory() / metadata.FilePath).string();
}

} // namespace

// Masks are written as booleans and "FilterRootMotion" is never written: its absence is what makes
// the reader take the boolean form.
std::string AnimationAssetSerializer::SerializeToYAML(const Ref<AnimationAsset>& animation)
{
    const auto mask = [](YAML::Emitter& out, const glm::bvec3& flags) {
        out << YAML::Flow << YAML::BeginSeq << flags.x << flags.y << flags.z << YAML::EndSeq;
    };
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << "Animation" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "AnimationSource" << YAML::Value << animation->GetAnimationSource();
    out << YAML::Key << "Mesh" << YAML::Value << animation->GetSkeletonMesh();
    out << YAML::Key << "AnimationName" << YAML::Value << animation->GetAnimationName();
    out << YAML::Key << "ExtractRootMotion" << YAML::Value << animation->GetExtractRootMotion();
    out << YAML::Key << "RootBoneIndex" << YAML::Value << animation->GetRootBoneIndex();
    out << YAML::Key << "RootTranslationMask" << YAML::Value;
    mask(out, animation->GetRootTranslationMask());
    out << YAML::Key << "RootRotationMask" << YAML::Value;
    mask(out, animation->GetRootRotationMask());
    out << YAML::Key << "DiscardRootMotion" << YAML::Value << animation->GetDiscardRootMotion();
    out << YAML::Key << "PlaybackSpeed" << YAML::Value << animation->GetPlaybackSpeed();
    out << YAML::EndMap << YAML::EndMap;
    return std::string(out.c_str(), out.size());
}

bool AnimationAssetSerializer::DeserializeFromYAML(const YAML::Node& root, Ref<AnimationAsset>& animation)
{
    const YAML::Node document = root["Animation"];
    if (!document.IsDefined())
        return false;

    AssetHandle source = 0, mesh = 0;
    // The current form is tried first, so "Mesh" wins over "SkeletonSource" when both are present.
    // With AnimationSource 5 and SkeletonSource 7 the clip comes from 5 and the skeleton from the
    // first mesh over 7; with only MeshSource 5, both come from 5.
    if (document["AnimationSource"].IsDefined() && document["Mesh"].IsDefined()) {
        source = HandleOf(document["AnimationSource"]);
        mesh = HandleOf(document["Mesh"]);
    } else if (document["AnimationSource"].IsDefined() && document["SkeletonSource"].IsDefined()) {
        source = HandleOf(document["AnimationSource"]);
        mesh = FindMeshForMeshSource(HandleOf(document["SkeletonSource"]));
    } else if (document["MeshSource"].IsDefined()) {
        source = HandleOf(document["MeshSource"]);
        mesh = FindMeshForMeshSource(source);
    } else {
        return false;
    }
    // The source has to be available here, not just named, because an older document's clip index
    // can only be turned into a name through its clip list.
    Ref<MeshSource> meshSource = Available<MeshSource>(source);
    if (!meshSource || !Available<Mesh>(mesh))
        return false;

    const YAML::Node nameNode = document["AnimationName"];
    std::string name = nameNode.IsDefined() && nameNode.IsScalar() ? nameNode.as<std::string>() : std::string();
    // A name wins over an index. With the clips Idle and Walk, AnimationIndex 1 gives Walk, while
    // 2 is out of range and leaves the name empty, which fails the load. 0xFFFFFFFF stands for no
    // index.
    if (name.empty()) {
        const uint32_t index = ValueOr<uint32_t>(document["AnimationIndex"], 0xFFFFFFFF);
        const std::vector<std::string> names = meshSource->GetAnimationNames();
        if (index != 0xFFFFFFFF && index < names.size())
            name = names[index];
    }
    if (name.empty())
        return false;

    bool extract = false;
    glm::bvec3 translationMask(false), rotationMask(false);
    // The presence of the key, not its value, turns extraction on and selects the older mask
    // forms. False sets every component of both masks. True reads a translation of (1, 0, 1) as x
    // and z, and takes the rotation as a single number that can set only y.
    if (const YAML::Node filter = document["FilterRootMotion"]; filter.IsDefined()) {
        extract = true;
        if (!filter.as<bool>(true)) {
            translationMask = rotationMask = glm::bvec3(true);
        } else {
            glm::vec3 floats(0.0f);
            if (const YAML::Node translation = document["RootTranslationMask"];
                translation.IsDefined() && YAML::convert<glm::vec3>::decode(translation, floats))
                translationMask = glm::notEqual(floats, glm::vec3(0.0f));
            const YAML::Node rotation = document["RootRotationMask"];
            rotationMask.y = rotation.IsDefined() && rotation.IsScalar() && rotation.as<float>(0.0f) != 0.0f;
        }
    } else {
        extract = ValueOr<bool>(document["ExtractRootMotion"], false);
        translationMask = BoolMask(document["RootTranslationMask"]);
        rotationMask = BoolMask(document["RootRotationMask"]);
    }
    const uint32_t rootBone = ValueOr<uint32_t>(document["RootBoneIndex"], 0);
    const bool discard = ValueOr<bool>(document["DiscardRootMotion"], false);
    const float speed = ValueOr<float>(document["PlaybackSpeed"], 1.0f);
    // The constructor takes float masks: the flags go in as 1 and 0, and its test against zero
    // gives the same flags back.
    animation = Ref<AnimationAsset>::Create(source, mesh, name, extract, rootBone, glm::vec3(translationMask),
                                            glm::vec3(rotationMask), discard, speed);
    return true;
}

bool AnimationAssetSerializer::DeserializeFromText(const std::string& text, const std::string& where,
                                                   Ref<AnimationAsset>& animation)
{
    const std::optional<YAML::Node> root = Parse(text, where);
    return root && ReadRoot(*root, where, animation);
}

void AnimationAssetSerializer::RegisterDependenciesFromYAML(const YAML::Node& root, AssetHandle handle)
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (!manager)
        return;
    // The old links are dropped before the document is read, so they go even when it turns out to
    // be damaged and handles it no longer names do not linger.
    manager->DeregisterDependencies(handle);
    AssetHandle source = 0, mesh = 0, meshSource = 0;
    try {
        if (root.IsMap()) {
            if (const YAML::Node document = root["Animation"]; document.IsDefined()) {
                source = HandleOf(document["AnimationSource"]);
                mesh = HandleOf(document["Mesh"]);
                const AssetHandle skeletonSource = HandleOf(document["SkeletonSource"]);
                // Found the same way as on loading, so the link lands on the mesh that supplies
                // the skeleton. The zero test spares a document without the key the search.
                if (mesh == 0 && skeletonSource != 0)
                    mesh = FindMeshForMeshSource(skeletonSource);
                meshSource = HandleOf(document["MeshSource"]);
            }
        }
    } catch (const YAML::Exception&) {
        // A damaged document depends on nothing it could name.
    }
    manager->RegisterDependency(source, handle);
    manager->RegisterDependency(mesh, handle);
    manager->RegisterDependency(meshSource, handle);
}

AssetHandle AnimationAssetSerializer::FindMeshForMeshSource(AssetHandle meshSource)
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (!manager)
        return 0;
    // The link is read from the mesh's side, so the Mesh assets are fetched one after another
    // until one matches.
    for (AssetHandle handle : manager->GetAllAssetsWithType(AssetType::Mesh))
        if (Ref<Mesh> mesh = Available<Mesh>(handle); mesh && mesh->GetMeshSource() == meshSource)
            return handle;
    return 0;
}

void AnimationAssetSerializer::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    // Without a path nothing is written, and the message falls back to the plain joined path.
    const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    std::string error;
    if (!path || !WriteFileReplacing(*path, SerializeToYAML(asset.As<AnimationAsset>()), error))
        TV_CORE_ERROR_TAG("Animation", "Failed to serialize animation asset to file '{0}'",
                          path ? path->string() : AssetFilePath(metadata));
}

bool AnimationAssetSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    const std::string where = AssetFilePath(metadata);
    const std::optional<YAML::Node> root = Parse(ReadAssetText(metadata), where);
    Ref<AnimationAsset> animation;
    if (!root || !ReadRoot(*root, where, animation))
        return false;
    // The handle is set before the asset is handed out, since OnDependencyUpdated asks for a
    // reload by it. The output parameter is assigned last and stays untouched on failure.
    animation->Handle = metadata.Handle;
    RegisterDependenciesFromYAML(*root, metadata.Handle);
    asset = animation;
    return true;
}

void AnimationAssetSerializer::RegisterDependencies(const AssetMetadata& metadata) const
{
    const std::optional<YAML::Node> root = Parse(ReadAssetText(metadata), AssetFilePath(metadata));
    // Text that does not parse becomes an empty node, so the old links are still cleared.
    RegisterDependenciesFromYAML(root.value_or(YAML::Node()), metadata.Handle);
}

bool AnimationAssetSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream,
                                                    AssetSerializationInfo& info) const
{
    Ref<AnimationAsset> animation = Available<AnimationAsset>(handle);
    if (!animation) {
        TV_CORE_ERROR_TAG("Animation", "Asset {0} is not a loaded animation asset", uint64_t(handle));
        return false;
    }
    const std::string text = SerializeToYAML(animation);
    info.Offset = stream.GetStreamPosition();
    stream.WriteString(text);
    // Measured from stream positions, so the size covers everything WriteString put down and not
    // just the characters of the text.
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> AnimationAssetSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    stream.SetStreamPosition(info.PackedOffset);
    std::string text;
    stream.ReadString(text);
    // Checked before parsing, because text cut short may still be valid YAML and would then load
    // with settings missing.
    if (!stream.IsStreamGood()) {
        TV_CORE_ERROR_TAG("Animation", "Failed to deserialize animation asset '{0}': {1}", "asset pack",
                          "the record is truncated");
        return nullptr;
    }
    Ref<AnimationAsset> animation;
    return DeserializeFromText(text, "asset pack", animation) ? Ref<Asset>(animation) : nullptr;
}

} // namespace Tovin
