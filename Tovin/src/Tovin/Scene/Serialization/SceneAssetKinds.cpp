/*
 * Hands the asset importer one factory for prefab assets and one for scene assets. Install passes
 * only function pointers, so it builds no serializer itself.
 */
#include "Tovin/Scene/Serialization/SceneAssetKinds.h"

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Scene/Serialization/PrefabSerializer.h"
#include "Tovin/Scene/Serialization/SceneAssetSerializer.h"

namespace Tovin {

void SceneAssetKinds::Install()
{
    AssetImporter::SetSerializerFactory(AssetType::Prefab, &AssetImporter::MakeSerializer<PrefabSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::Scene, &AssetImporter::MakeSerializer<SceneAssetSerializer>);
}

} // namespace Tovin
