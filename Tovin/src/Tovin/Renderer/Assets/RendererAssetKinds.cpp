/*
 * Hooks the renderer's asset types into the asset system: Install hands over a serializer factory
 * for each type, placeholder makers, and functions that name the sources a mesh or clip reloads
 * through. Installing creates no asset; the registered functions are called back later, the reload
 * functions with the asset in hand.
 */
#include "Tovin/Renderer/Assets/RendererAssetKinds.h"

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Renderer/AnimationAsset.h"
#include "Tovin/Renderer/Assets/AnimationAssetSerializer.h"
#include "Tovin/Renderer/Assets/EnvironmentSerializer.h"
#include "Tovin/Renderer/Assets/FontSerializer.h"
#include "Tovin/Renderer/Assets/MaterialAssetSerializer.h"
#include "Tovin/Renderer/Assets/MeshSerializer.h"
#include "Tovin/Renderer/Assets/MeshSourceSerializer.h"
#include "Tovin/Renderer/Assets/TextureSerializer.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin {

namespace {

// A mesh reloads its source and follows as the source's dependant.
std::vector<AssetHandle> MeshReloadSources(EditorAssetManager&, const Asset& asset)
{
    // Mesh and StaticMesh share this base class, which is why one function serves both
    // registrations.
    if (const auto* mesh = dynamic_cast<const MeshAssetBase*>(&asset))
        return { mesh->GetMeshSource() };
    return {};
}

// A clip reloads its source, and the target mesh's own source when that is another one.
std::vector<AssetHandle> AnimationReloadSources(EditorAssetManager& manager, const Asset& asset)
{
    const auto* animation = dynamic_cast<const AnimationAsset*>(&asset);
    if (!animation)
        return {};
    // The clip knows its target only by handle, so the manager has to look it up. The result may
    // be null, which leaves the clip's own source as the only entry.
    Ref<Asset> target = manager.GetAsset(animation->GetMeshHandle());
    std::vector<AssetHandle> sources = { animation->GetAnimationSource() };
    const auto* mesh = target ? dynamic_cast<const MeshAssetBase*>(target.Raw()) : nullptr;
    // A source is listed once: a clip from source 7 aimed at a mesh of source 9 gives {7, 9},
    // while a mesh that also comes from 7 gives {7}.
    if (mesh && mesh->GetMeshSource() != animation->GetAnimationSource())
        sources.push_back(mesh->GetMeshSource());
    return sources;
}

} // namespace

void RendererAssetKinds::Install()
{
    // Passes the address of a template instance, so a new asset type needs its own line here and a
    // serializer class that MakeSerializer can build.
    AssetImporter::SetSerializerFactory(AssetType::Mesh, &AssetImporter::MakeSerializer<MeshSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::StaticMesh, &AssetImporter::MakeSerializer<StaticMeshSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::MeshSource, &AssetImporter::MakeSerializer<MeshSourceSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::Material, &AssetImporter::MakeSerializer<MaterialAssetSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::Animation, &AssetImporter::MakeSerializer<AnimationAssetSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::Texture, &AssetImporter::MakeSerializer<TextureSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::EnvMap, &AssetImporter::MakeSerializer<EnvironmentSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::Font, &AssetImporter::MakeSerializer<FontSerializer>);
    // The makers run only when a placeholder is asked for, after the renderer is up.
    AssetManager::SetPlaceholderFactory(AssetType::Texture, [] { return Ref<Asset>(Renderer::GetWhiteTexture()); });
    // The explicit Ref<Asset> gives the makers one common return type, whatever class the renderer
    // hands back.
    AssetManager::SetPlaceholderFactory(AssetType::EnvMap, [] { return Ref<Asset>(Renderer::GetEmptyEnvironment()); });
    AssetManager::SetPlaceholderFactory(AssetType::Font, [] { return Ref<Asset>(Font::GetDefaultFont()); });
    EditorAssetManager::SetReloadSources(AssetType::Mesh, MeshReloadSources);
    EditorAssetManager::SetReloadSources(AssetType::StaticMesh, MeshReloadSources);
    EditorAssetManager::SetReloadSources(AssetType::Animation, AnimationReloadSources);
}

} // namespace Tovin
