/*
 * Checks how a scene ties skeleton bones to entities of the same name, computes bone matrices from
 * them, draws the skeleton around a selected bone, and creates MuJoCo scene instances. A skeleton
 * sits in a mesh source, a mesh asset refers to that source, and submesh and animation components
 * reach the mesh by handle. BuildBoneEntityIds writes the matching entity ids into those
 * components, and drawing works from these lists, in which index i belongs to bone i and 0 stands
 * for a bone without an entity. The fixture builds its hierarchy anew for each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "SceneTestSupport.h"
#include "Support/SceneRendererFixtures.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/Renderer2DReader.h"
#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/SelectionManager.h"
#include "Support/StandInCalls.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Scene/Prefab.h"

using namespace Tovin;

namespace {

// Bones named in order with their parents (Skeleton::NullIndex for none) and bind translations.
std::unique_ptr<Skeleton> MakeSkeleton(const std::vector<std::string>& names, const std::vector<uint32_t>& parents,
                                       const std::vector<glm::vec3>& translations = {})
{
    auto skeleton = std::make_unique<Skeleton>();
    // The translation list may be shorter than the names, and bones past its end sit at zero; the
    // parent list is read without a check, so it needs an entry for each name.
    for (size_t i = 0; i < names.size(); i++)
        skeleton->AddBone(names[i], parents[i], {i < translations.size() ? translations[i] : glm::vec3(0.0f)});
    return skeleton;
}

Ref<MeshSource> SourceWith(std::unique_ptr<Skeleton> skeleton)
{
    Ref<MeshSource> source = Ref<MeshSource>::Create();
    source->SetSkeleton(std::move(skeleton));
    return source;
}

constexpr uint32_t None = Skeleton::NullIndex;

// Outer "Hips" (outside the model)
//   Top (animation on the skeleton)
//     Model (animation on the skeleton)
//       Armature (scale 2)
//         Hips -> Spine -> Head (the three bones)
//       Body (submesh of the skinned mesh)
class BonesTest : public testing::Test {
protected:
    // The bone entities get the same translations as the bind pose, while Armature's scale of 2
    // exists on the entities alone. That tells the two spaces apart: Spine lies at y 1.5 among the
    // bones and at y 3 in the world.
    void SetUp() override
    {
        m_Source = SourceWith(MakeSkeleton({"Hips", "Spine", "Head"}, {None, 0, 1},
                                           {{0.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.25f, 0.0f}}));
        m_Skeleton = m_Source->GetSkeleton();
        m_MeshHandle = AssetManager::AddMemoryOnlyAsset(Ref<Mesh>::Create(AssetManager::AddMemoryOnlyAsset(m_Source)));

        Outer = m_Scene->CreateEntity("Hips");
        Top = m_Scene->CreateChildEntity(Outer, "Top");
        Model = m_Scene->CreateChildEntity(Top, "Model");
        Armature = m_Scene->CreateChildEntity(Model, "Armature");
        Hips = m_Scene->CreateChildEntity(Armature, "Hips");
        Spine = m_Scene->CreateChildEntity(Hips, "Spine");
        Head = m_Scene->CreateChildEntity(Spine, "Head");
        Body = m_Scene->CreateChildEntity(Model, "Body");
        Armature.GetComponent<TransformComponent>().Scale = glm::vec3(2.0f);
        Hips.GetComponent<TransformComponent>().Translation = {0.0f, 1.0f, 0.0f};
        Spine.GetComponent<TransformComponent>().Translation = {0.0f, 0.5f, 0.0f};
        Head.GetComponent<TransformComponent>().Translation = {0.0f, 0.25f, 0.0f};
        Body.AddComponent<SubmeshComponent>().AssetID = m_MeshHandle;
        // Both ancestors carry an animation on the same mesh, which makes the topmost and the
        // nearest one different entities.
        for (Entity animated : {Top, Model})
            animated.AddComponent<AnimationComponent>().Instance =
                Ref<AnimationGraph::AnimationGraph>::Create(UUID(1), m_MeshHandle);
    }
    void TearDown() override
    {
        // The selection is static state that outlives the fixture; without this a later test would
        // start with Head still selected.
        SelectionManager::Clear();
    }

    std::vector<UUID> Bones() { return {Hips.GetUUID(), Spine.GetUUID(), Head.GetUUID()}; }

    // Declared ahead of the source and the scene: members are destroyed in reverse order, so those
    // go before the asset scope ends.
    ScopedRuntimeAssets m_Assets;
    Ref<MeshSource> m_Source;
    const Skeleton* m_Skeleton = nullptr;
    AssetHandle m_MeshHandle = 0;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Bones");
    Entity Outer, Top, Model, Armature, Hips, Spine, Head, Body;
};

} // namespace

TEST_F(BonesTest, FindBoneEntityIdsStopsAtTheRootsParent)
{
    const auto unmatched = MakeSkeleton({"Tail", "Wing"}, {None, 0});
    EXPECT_TRUE(m_Scene->FindBoneEntityIds(Body, Model, unmatched.get()).empty());
    EXPECT_TRUE(m_Scene->FindBoneEntityIds(Body, Model, nullptr).empty());

    const auto oneMatch = MakeSkeleton({"Tail", "Spine", "Wing"}, {None, 0, 0});
    // One match is enough for a full-length list: three bones give three entries, with 0 for Tail
    // and Wing.
    EXPECT_EQ(m_Scene->FindBoneEntityIds(Body, Model, oneMatch.get()), (std::vector<UUID>{0, Spine.GetUUID(), 0}));

    // "Hips" exists above the root too; searched from Top only the outer one is in reach, from Head
    // with root Head none is.
    const auto hipsOnly = MakeSkeleton({"Hips"}, {None});
    EXPECT_EQ(m_Scene->FindBoneEntityIds(Head, Head, hipsOnly.get()), std::vector<UUID>{});
    EXPECT_EQ(m_Scene->FindBoneEntityIds(Head, Armature, hipsOnly.get()), std::vector<UUID>{Hips.GetUUID()});
}

TEST_F(BonesTest, BuildBoneEntityIdsSearchesFromTheTopMostAnimation)
{
    Entity flat = m_Scene->CreateChildEntity(Model, "Flat");
    const AssetHandle flatMesh =
        AssetManager::AddMemoryOnlyAsset(Ref<Mesh>::Create(AssetManager::AddMemoryOnlyAsset(Ref<MeshSource>::Create())));
    // The made-up ids show whether a rebuild clears old entries: this mesh's source has no
    // skeleton, so the list must end up empty.
    flat.AddComponent<SubmeshComponent>().BoneEntityIds = {1, 2};
    flat.GetComponent<SubmeshComponent>().AssetID = flatMesh;

    // The starting entity bounds the search. The bones lie under Armature, a sibling of Body, so
    // nothing is found from Body itself.
    m_Scene->BuildBoneEntityIds(Body);
    EXPECT_TRUE(Body.GetComponent<SubmeshComponent>().BoneEntityIds.empty()) << "searched only up to Body";
    m_Scene->BuildBoneEntityIds(Model);
    EXPECT_EQ(Body.GetComponent<SubmeshComponent>().BoneEntityIds, Bones());
    EXPECT_TRUE(flat.GetComponent<SubmeshComponent>().BoneEntityIds.empty());
    for (Entity animated : {Top, Model})
        EXPECT_EQ(animated.GetComponent<AnimationComponent>().BoneEntityIds, Bones());
    // Top's bone root Hips sits under Model and Armature (scale 2); Model's only under Armature.
    EXPECT_EQ(Top.GetComponent<AnimationComponent>().RootTransform, glm::mat3(2.0f));
    EXPECT_EQ(Model.GetComponent<AnimationComponent>().RootTransform, glm::mat3(2.0f));
    // The starting entity's own scale is left out, so Armature's 2 does not show here; an empty
    // bone list gives the identity too.
    EXPECT_EQ(m_Scene->GetBonesRootRotationScale(Armature, Bones()), glm::mat3(1.0f));
    EXPECT_EQ(m_Scene->GetBonesRootRotationScale(Top, {}), glm::mat3(1.0f));
}

TEST_F(BonesTest, ModelSpaceBoneTransforms)
{
    std::vector<UUID> ids = Bones();
    ids.push_back(Body.GetUUID());
    // Two bones meet three ids here. The result follows the length of the id list, with a zero
    // matrix for the entry that has no bone.
    Ref<MeshSource> twoBones = SourceWith(MakeSkeleton({"Hips", "Spine"}, {None, 0}));
    std::vector<glm::mat4> matrices = m_Scene->GetModelSpaceBoneTransforms({ids[0], ids[1], ids[2]}, twoBones);
    ASSERT_EQ(matrices.size(), 3u);
    // Column 3 is the translation: 1.0 from Hips plus 0.5 from Spine. Armature's scale stays out,
    // or y would be 3.
    EXPECT_EQ(matrices[1][3], glm::vec4(0.0f, 1.5f, 0.0f, 1.0f));
    EXPECT_EQ(matrices[2], glm::mat4(0.0f));
    EXPECT_EQ(m_Scene->GetModelSpaceBoneTransforms(ids, nullptr), std::vector<glm::mat4>(4, glm::mat4(0.0f)));

    const std::vector<glm::mat4> before = m_Scene->GetModelSpaceBoneTransforms(Bones(), m_Source);
    Spine.GetComponent<TransformComponent>().Translation.x = 3.0f;
    const std::vector<glm::mat4> after = m_Scene->GetModelSpaceBoneTransforms(Bones(), m_Source);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    // The move reaches the child: Head takes x 3 from Spine and y 1 + 0.5 + 0.25 = 1.75, while
    // Hips above it is unchanged.
    EXPECT_EQ(after[2][3], glm::vec4(3.0f, 1.75f, 0.0f, 1.0f));

    // A missing bone entity takes the bind pose; a parent that does not come first leaves zeros.
    Ref<MeshSource> broken = SourceWith(MakeSkeleton({"A", "B", "C"}, {None, 2, 5}, {{0.0f, 4.0f, 0.0f}}));
    // The whole captured text is compared below, so exactly one line is expected: bone 2, whose
    // parent index 5 lies outside the three bones, gets zeros without a message of its own.
    Testing::LogCapture log;
    matrices = m_Scene->GetModelSpaceBoneTransforms({0, ids[1], ids[2]}, broken);
    EXPECT_EQ(matrices[0][3], glm::vec4(0.0f, 4.0f, 0.0f, 1.0f));
    EXPECT_EQ(matrices[1], glm::mat4(0.0f));
    EXPECT_EQ(matrices[2], glm::mat4(0.0f));
    EXPECT_EQ(log.Text(), "error: [Scene] Skeleton bone 1 has parent index 2, which does not come before it; its "
                          "matrix stays zero\n");
}

// The line vertices the debug renderer's queued commands draw, two a line.
std::vector<LineVertex> QueuedLines(SceneRenderer& renderer)
{
    // Replays the queue into a fresh Renderer2D, whose staged lines then come from these commands
    // alone. Running the commands leaves them queued, so a test has to clear the queue before it
    // draws again.
    Ref<Renderer2D> renderer2D = Ref<Renderer2D>::Create();
    renderer2D->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
    for (const auto& command : renderer.GetDebugRenderer().GetRenderQueue())
        command(renderer2D);
    return Testing::StagedLines(*renderer2D);
}

TEST_F(BonesTest, SelectedBoneDrawsTheNearestSkeleton)
{
    Testing::NullRendererScope rendererCore;
    Ref<SceneRenderer> renderer = Testing::CreateReadySceneRenderer();
    // Drawing reads the id lists on the components, which are empty until this call fills them.
    m_Scene->BuildBoneEntityIds(Model);
    SelectionManager::Select(m_Scene->GetUUID(), Head.GetUUID());
    m_Scene->DrawSelectedSkeletons(renderer);
    EXPECT_TRUE(renderer->GetDebugRenderer().GetRenderQueue().empty()) << "option off";

    renderer->GetOptions().ShowAnimationDebug = true;
    m_Scene->DrawSelectedSkeletons(renderer);
    const std::vector<LineVertex> lines = QueuedLines(*renderer);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].Position, glm::vec3(0.0f, 3.0f, 0.0f)); // Spine, under the doubled armature
    // Hips at y 1 and Spine at y 1.5 are doubled by Armature, so the first line runs from 3 to 2.
    EXPECT_EQ(lines[1].Position, glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(lines[2].Color, glm::vec4(0.0f, 1.0f, 1.0f, 1.0f));

    // Short lists, zero UUIDs and unresolved parents draw nothing and read nothing past the list.
    renderer->GetDebugRenderer().ClearRenderQueue();
    for (std::vector<UUID> bones : {std::vector<UUID>{}, {Hips.GetUUID()}, {0, Spine.GetUUID(), 0}, {12345, Spine.GetUUID(), 0}}) {
        Body.GetComponent<SubmeshComponent>().BoneEntityIds = bones;
        // The result does not tell whether a line came out: Body gives true even with an empty
        // list, while Armature, which has neither mesh nor animation, gives false below.
        EXPECT_TRUE(m_Scene->DrawSkeletonBones(renderer, Body, {}));
    }
    EXPECT_TRUE(renderer->GetDebugRenderer().GetRenderQueue().empty());
    EXPECT_FALSE(m_Scene->DrawSkeletonBones(renderer, Armature, {}));
}

TEST_F(BonesTest, SubtreeQueriesStayInTheSubtree)
{
    Entity robot = m_Scene->CreateEntity("Robot");
    Entity link = m_Scene->CreateChildEntity(robot, "Link");
    MujocoSceneComponent& mujoco = robot.AddComponent<MujocoSceneComponent>();
    mujoco.MujocoScene = AssetManager::AddMemoryOnlyAsset(Ref<Prefab>::Create());
    mujoco.Instance = Ref<MujocoSceneInstance>::Create();
    EXPECT_EQ(m_Scene->GetMujocoSceneInstance(robot), robot.GetComponent<MujocoSceneComponent>().Instance);
    EXPECT_EQ(m_Scene->GetMujocoSceneInstance(link), nullptr);
    EXPECT_EQ(m_Scene->GetMujocoSceneInstance(Entity()), nullptr);

    // The first holder depth first decides, even when its mesh does not load.
    Armature.AddComponent<MeshComponent>();
    // Armature was created before Body under Model and is visited first, with no mesh set on its
    // component. A search from Model therefore ends with 0 although Body holds a valid handle.
    Body.AddComponent<MeshComponent>().AssetID = m_MeshHandle;
    EXPECT_EQ(m_Scene->FindMeshInSubtree(Model), AssetHandle(0));
    EXPECT_EQ(m_Scene->FindMeshInSubtree(Body), m_MeshHandle);
    EXPECT_EQ(m_Scene->FindDescendantWithComponent<MeshComponent>(Top), Armature);
}

TEST_F(BonesTest, NewMujocoInstanceReplacesTheScenesRecord)
{
    Entity robot = m_Scene->CreateChildEntity(Top, "Robot");
    // The robot stays at its local origin, so the offset of 5 checked below can come only from its
    // parent.
    Top.GetComponent<TransformComponent>().Translation = {0.0f, 0.0f, 5.0f};
    robot.AddComponent<MujocoSceneComponent>();
    m_Scene->CreateMujocoSceneInstance(robot, nullptr);
    EXPECT_EQ(robot.GetComponent<MujocoSceneComponent>().Instance, nullptr) << "handle names no asset";

    robot.GetComponent<MujocoSceneComponent>().MujocoScene = AssetManager::AddMemoryOnlyAsset(Ref<Prefab>::Create());
    robot.GetComponent<MujocoSceneComponent>().Instance = Ref<MujocoSceneInstance>::Create();
    ASSERT_EQ(m_Scene->GetMujocoSceneInstances().size(), 0u) << "set after construction: no record yet";
    m_Scene->CreateMujocoSceneInstance(robot, nullptr);
    Testing::LogCapture log;
    // The second call must replace the record of the first, so the count stays at one; the capture
    // begins between them and holds this call's lines.
    m_Scene->CreateMujocoSceneInstance(robot, nullptr);
    Ref<MujocoSceneInstance> instance = robot.GetComponent<MujocoSceneComponent>().Instance;
    ASSERT_EQ(m_Scene->GetMujocoSceneInstances().size(), 1u);
    EXPECT_EQ(m_Scene->GetMujocoSceneInstances()[0].Instance, instance.Raw());
    EXPECT_EQ(instance->OwnerScene, m_Scene.Raw());
    EXPECT_EQ(instance->RootEntity, robot.GetUUID());
    EXPECT_EQ(instance->RootOffset, glm::vec3(0.0f, 0.0f, 5.0f));
    EXPECT_TRUE(log.Contains("Failed to rebuild MuJoCo scene instance: invalid MuJoCo scene handle"))
        << "a prefab is no MuJoCo scene: " << log.Text();
    // A handle that names an asset of the wrong kind still yields an instance with owner and
    // offset set, just without a simulation.
    EXPECT_FALSE(instance->HasSimulation());
}
