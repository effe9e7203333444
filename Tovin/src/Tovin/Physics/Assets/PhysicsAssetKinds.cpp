/*
 * Registers one serializer factory for each of three asset types with AssetImporter. It hands over
 * functions rather than serializer objects, and a further physics asset kind would need its own
 * line in Install.
 */
#include "Tovin/Physics/Assets/PhysicsAssetKinds.h"

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/ConvexHullSerializer.h"
#include "Tovin/Physics/Assets/MeshColliderSerializer.h"
#include "Tovin/Physics/Assets/MujocoSceneSerializer.h"

namespace Tovin {

void PhysicsAssetKinds::Install()
{
    AssetImporter::SetSerializerFactory(AssetType::MeshCollider, &AssetImporter::MakeSerializer<MeshColliderSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::ConvexHull, &AssetImporter::MakeSerializer<ConvexHullSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::MujocoScene, &AssetImporter::MakeSerializer<MujocoSceneSerializer>);
}

} // namespace Tovin
