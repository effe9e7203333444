/*
 * Turns materials into YAML text and back, and records which textures they depend on. The asset
 * file and the pack record hold the same text, so both routes share SerializeToYAML and
 * DeserializeFromYAML and differ only in where the text is kept. Reading first replaces the
 * recorded dependencies, then builds a new material and hands it over once it is complete. The
 * transparent or opaque kind decides which keys are written and which are read, so a key added for
 * one kind has to be added on both sides.
 */
#include "Tovin/Renderer/Assets/MaterialAssetSerializer.h"

#include <fmt/format.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

// The value of the key, or the fallback when node is no map, the key is absent or its value does not convert;
// a failed conversion is reported on the client console.
template <typename T>
T ReadKey(const YAML::Node& node, const char* key, const T& fallback)
{
    // A node that is no map gives the fallback without a log line; subscripting a scalar with a
    // key would throw instead.
    if (!node.IsMap())
        return fallback;
    try {
        const YAML::Node value = node[key];
        // Without the IsDefined test an absent key would throw and be logged as an error. So a
        // missing "Roughness" quietly gives 0.5, while "Roughness: abc" gives 0.5 and a console
        // message.
        return value.IsDefined() ? value.as<T>() : fallback;
    } catch (const YAML::Exception& e) {
        TV_CONSOLE_LOG_ERROR("{}", e.what());
        return fallback;
    }
}

// The handle of a bound texture other than the white one, else 0.
AssetHandle BoundHandle(const Ref<Texture2D>& texture)
{
    // The white texture stands for an empty slot. Written as 0, it is skipped by the reader, which
    // leaves that slot as the new material has it.
    return texture && texture != Renderer::GetWhiteTexture() ? texture->Handle : AssetHandle(0);
}

// An absent key gives an undefined node, never the library's invalid one that throws when asked its type.
YAML::Node MaterialNode(const YAML::Node& root)
{
    // The map test comes first because a scalar root, such as the text "hello", would throw on the
    // subscript. Here it yields a null node, and ReadKey then falls back for each key.
    const YAML::Node node = root.IsMap() ? root["Material"] : YAML::Node();
    return node.IsDefined() ? node : YAML::Node(YAML::NodeType::Undefined);
}

} // namespace

std::string MaterialAssetSerializer::SerializeToYAML(const Ref<MaterialAsset>& material)
{
    // The kind is told by the shader in use, compared with the library's instance, and stored as
    // "Transparent" so that the reader can create the same kind before it sets any value.
    const bool transparent = material->GetMaterial()->GetShader() == Renderer::GetShaderLibrary()->Get("TovinPBR_Transparent");
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << "Material" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "Transparent" << YAML::Value << transparent;
    out << YAML::Key << "AlbedoColor" << YAML::Value << material->GetAlbedoColor();
    out << YAML::Key << "Emission" << YAML::Value << material->GetEmission();
    out << YAML::Key << "UVScale" << YAML::Value << material->GetUVScale();
    out << YAML::Key << "UVOffset" << YAML::Value << material->GetUVOffset();
    if (transparent) {
        out << YAML::Key << "Transparency" << YAML::Value << material->GetTransparency();
    } else {
        out << YAML::Key << "UseNormalMap" << YAML::Value << material->IsUsingNormalMap();
        out << YAML::Key << "Metalness" << YAML::Value << material->GetMetalness();
        out << YAML::Key << "Roughness" << YAML::Value << material->GetRoughness();
    }
    out << YAML::Key << "AlbedoMap" << YAML::Value << BoundHandle(material->GetAlbedoMap());
    if (!transparent) {
        out << YAML::Key << "NormalMap" << YAML::Value << BoundHandle(material->GetNormalMap());
        out << YAML::Key << "MetalnessMap" << YAML::Value << BoundHandle(material->GetMetalnessMap());
        out << YAML::Key << "RoughnessMap" << YAML::Value << BoundHandle(material->GetRoughnessMap());
    }
    out << YAML::Key << "MaterialFlags" << YAML::Value << material->GetMaterial()->GetFlags();
    out << YAML::EndMap << YAML::EndMap;
    return std::string(out.c_str(), out.size());
}

void MaterialAssetSerializer::RegisterDependenciesFromYAML(const std::string& text, AssetHandle handle)
{
    // Done before the text is parsed, so text that is not YAML leaves the old dependencies removed
    // and adds none.
    if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
        manager->DeregisterDependencies(handle);
    YAML::Node node;
    try {
        node = MaterialNode(YAML::Load(text));
    } catch (const YAML::Exception&) {
        return; // the reader reports text that does not parse
    }
    // All four keys are looked up for either kind. A transparent document has only "AlbedoMap",
    // and the other three are registered with handle 0.
    for (const char* key : { "AlbedoMap", "NormalMap", "MetalnessMap", "RoughnessMap" })
        AssetManager::RegisterDependency(ReadKey<AssetHandle>(node, key, 0), handle);
}

bool MaterialAssetSerializer::DeserializeFromYAML(const std::string& text, Ref<MaterialAsset>& target, AssetHandle handle,
                                                  std::string& error)
{
    RegisterDependenciesFromYAML(text, handle);
    YAML::Node node;
    try {
        node = MaterialNode(YAML::Load(text));
    } catch (const YAML::Exception& e) {
        error = e.what();
        return false;
    }

    const bool transparent = ReadKey<bool>(node, "Transparent", false);
    Ref<MaterialAsset> material = Ref<MaterialAsset>::Create(transparent);
    material->Handle = handle;
    material->SetAlbedoColor(ReadKey<glm::vec3>(node, "AlbedoColor", glm::vec3(0.8f)));
    material->SetEmission(ReadKey<float>(node, "Emission", 0.0f));
    material->SetUVScale(ReadKey<glm::vec2>(node, "UVScale", glm::vec2(1.0f)));
    material->SetUVOffset(ReadKey<glm::vec2>(node, "UVOffset", glm::vec2(0.0f)));
    if (transparent) {
        material->SetTransparency(ReadKey<float>(node, "Transparency", 1.0f));
    } else {
        material->SetUseNormalMap(ReadKey<bool>(node, "UseNormalMap", false));
        material->SetMetalness(ReadKey<float>(node, "Metalness", 0.0f));
        material->SetRoughness(ReadKey<float>(node, "Roughness", 0.5f));
    }

    const AssetHandle albedo = ReadKey<AssetHandle>(node, "AlbedoMap", 0);
    // These stay 0 for a transparent material, so the checks below skip its three opaque slots
    // even if the document names them.
    AssetHandle normal = 0, metalness = 0, roughness = 0;
    if (!transparent) {
        normal = ReadKey<AssetHandle>(node, "NormalMap", 0);
        metalness = ReadKey<AssetHandle>(node, "MetalnessMap", 0);
        roughness = ReadKey<AssetHandle>(node, "RoughnessMap", 0);
    }
    // A handle the manager does not know leaves its slot white.
    auto usable = [](AssetHandle map) { return map != 0 && AssetManager::IsAssetHandleValid(map); };
    if (usable(albedo))
        material->SetAlbedoMap(albedo);
    if (usable(normal))
        material->SetNormalMap(normal);
    if (usable(metalness))
        material->SetMetalnessMap(metalness);
    if (usable(roughness))
        material->SetRoughnessMap(roughness);

    // The fallback is the flags the new material already has at this point, so a document without
    // the key keeps them.
    material->GetMaterial()->SetFlags(ReadKey<uint32_t>(node, "MaterialFlags", material->GetMaterial()->GetFlags()));
    // Assigned last, so the caller's reference changes only on success.
    target = material;
    return true;
}

void MaterialAssetSerializer::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    std::string error;
    // The material is turned into text only when the path was accepted. Without a path there is no
    // error text, so the message names the file path from the metadata instead.
    if (!path || !WriteFileReplacing(*path, SerializeToYAML(asset.As<MaterialAsset>()), error))
        TV_CORE_ERROR("Failed to open material file for writing: {0}",
                      path ? fmt::format("{} ({})", path->string(), error) : metadata.FilePath.string());
}

bool MaterialAssetSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    Ref<MaterialAsset> material;
    std::string error;
    if (!DeserializeFromYAML(ReadAssetText(metadata), material, metadata.Handle, error)) {
        TV_CORE_ERROR("Failed to load material {}: {}", uint64_t(metadata.Handle), error);
        return false;
    }
    asset = material;
    return true;
}

void MaterialAssetSerializer::RegisterDependencies(const AssetMetadata& metadata) const
{
    RegisterDependenciesFromYAML(ReadAssetText(metadata), metadata.Handle);
}

bool MaterialAssetSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    // The type is tested before the cast below; an asset of another type is reported with the same
    // message as a missing one.
    if (!asset || asset->GetAssetType() != AssetType::Material) {
        TV_CORE_ERROR_TAG("Serialization", "Cannot pack material {0}: asset not found", uint64_t(handle));
        return false;
    }
    const std::string text = SerializeToYAML(asset.As<MaterialAsset>());
    // The text is complete before the offset is taken, so Offset and Size enclose just what
    // WriteString puts into the stream.
    info.Offset = stream.GetStreamPosition();
    stream.WriteString(text);
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> MaterialAssetSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    stream.SetStreamPosition(info.PackedOffset);
    std::string text;
    stream.ReadString(text);
    Ref<MaterialAsset> material;
    // Preset for the first half of the test below: on a bad stream the parser is not run and this
    // text is logged. If the parser runs and fails, it replaces the text with its own.
    std::string error = "the record is truncated";
    if (!stream.IsStreamGood() || !DeserializeFromYAML(text, material, 0, error)) {
        TV_CORE_ERROR("Failed to load material at pack offset {}: {}", info.PackedOffset, error);
        return nullptr;
    }
    return material;
}

} // namespace Tovin
