/*
 * Checks how meshes and static meshes use the mesh source they refer to by handle. A mesh keeps
 * its own list of submesh indices and takes its material table and skeleton from the source, which
 * it finds through the asset manager. The fixture therefore registers each source before a mesh is
 * created from its handle. One test also covers a mesh whose source cannot be found.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class MeshTest : public testing::Test {
protected:
    // A source of three submeshes, registered in memory.
    AssetHandle AddSource(std::vector<AssetHandle> materials = {}, std::unique_ptr<Skeleton> skeleton = nullptr)
    {
        // The source is filled before it is registered, so a mesh created from the returned handle
        // sees its submeshes, materials and skeleton. The source takes ownership of the skeleton.
        Ref<MeshSource> source = Ref<MeshSource>::Create();
        source->GetSubmeshes().resize(3);
        source->GetMaterials() = std::move(materials);
        source->SetSkeleton(std::move(skeleton));
        return AssetManager::AddMemoryOnlyAsset(source);
    }

    NullRendererScope m_Renderer;
    ScopedRuntimeAssets m_Assets;
};

} // namespace

TEST_F(MeshTest, SubmeshListsAreKeptAndTheSelectionChecked)
{
    const AssetHandle source = AddSource();
    struct Case {
        const char* Name;
        // Stored is the list as given, or the full list if none was given; Selected is what
        // remains after checking it against the source. Asking for 2, 5 and 7 of three submeshes
        // stores all three numbers and selects 2.
        std::vector<uint32_t> Requested, Stored, Selected;
        size_t Warnings;
    } cases[] = {
        {"empty takes all", {}, {0, 1, 2}, {0, 1, 2}, 0},
        {"one", {2}, {2}, {2}, 0},
        {"out of range", {2, 5, 7}, {2, 5, 7}, {2}, 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Ref<Mesh> mesh = Ref<Mesh>::Create(source, c.Requested);
        EXPECT_EQ(mesh->GetSubmeshIndices(), c.Stored) << c.Name;
        EXPECT_EQ(mesh->GetSubmeshes(), c.Selected) << c.Name;
        mesh->SetSubmeshes(c.Requested, AssetManager::GetAsset<MeshSource>(source));
        EXPECT_EQ(mesh->GetSubmeshes(), c.Selected) << c.Name;
        // The count spans both the creation and the SetSubmeshes call: two bad indices and two
        // passes still give one warning, which names the first, 5.
        EXPECT_EQ(log.Count("warning: [Mesh] "), c.Warnings) << log.Text();
        if (c.Warnings)
            EXPECT_TRUE(log.Contains(fmt::format("Mesh {}: submesh index 5 is out of range (3 submeshes)", uint64_t(mesh->Handle))))
                << log.Text();
    }
    // Without its source a mesh keeps the list it was given and selects nothing.
    LogCapture log;
    // No asset has this handle. The mesh gets an empty material table, without a default material,
    // and nothing is logged.
    Ref<StaticMesh> orphan = Ref<StaticMesh>::Create(AssetHandle(1234), std::vector<uint32_t>{0}, true);
    EXPECT_EQ(orphan->GetSubmeshIndices(), std::vector<uint32_t>{0});
    EXPECT_TRUE(orphan->GetSubmeshes().empty());
    EXPECT_TRUE(orphan->GetMaterials()->GetMaterials().empty());
    EXPECT_FALSE(orphan->GetSkeleton());
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}

TEST_F(MeshTest, MaterialTablesFollowTheSourceAndStaticMeshesGetADefault)
{
    const AssetHandle bare = AddSource();
    Ref<StaticMesh> staticMesh = Ref<StaticMesh>::Create(bare);
    ASSERT_TRUE(staticMesh->GetMaterials()->HasMaterial(0));
    const AssetHandle fallback = staticMesh->GetMaterials()->GetMaterial(0);
    EXPECT_TRUE(Project::GetAssetManager()->IsMemoryAsset(fallback));
    Ref<MaterialAsset> material = AssetManager::GetAsset<MaterialAsset>(fallback);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetMaterial()->GetName(), "Tovin-Default");
    EXPECT_EQ(material->GetMaterial()->GetShader()->GetName(), "TovinPBR_Static");
    // The default belongs to static meshes; a plain mesh on the same source has an empty table.
    EXPECT_EQ(Ref<Mesh>::Create(bare)->GetMaterials()->GetMaterialCount(), 0u);

    // These handles name no assets; the table takes them over in order without needing the
    // materials.
    const AssetHandle painted = AddSource({AssetHandle(11), AssetHandle(12)});
    // Both kinds go through the shared base. With materials in the source, the static mesh adds no
    // default, so the count stays 2.
    for (const Ref<MeshAssetBase>& mesh : {Ref<MeshAssetBase>(Ref<Mesh>::Create(painted)),
                                           Ref<MeshAssetBase>(Ref<StaticMesh>::Create(painted))}) {
        EXPECT_EQ(mesh->GetMaterials()->GetMaterialCount(), 2u);
        EXPECT_EQ(mesh->GetMaterials()->GetMaterial(1), AssetHandle(12));
    }
}

TEST_F(MeshTest, TheSkeletonComesFromTheSource)
{
    auto skeleton = std::make_unique<Skeleton>();
    skeleton->AddBone("hips", Skeleton::NullIndex, {});
    // The address is kept before ownership moves to the source. The mesh must return that very
    // skeleton, not a copy.
    const Skeleton* bones = skeleton.get();
    EXPECT_EQ(Ref<Mesh>::Create(AddSource({}, std::move(skeleton)))->GetSkeleton(), bones);
    EXPECT_EQ(Ref<Mesh>::Create(AddSource())->GetSkeleton(), nullptr);
}
