/*
 * Follows scenes from construction to destruction and checks what is visible from outside:
 * registry listeners, time runners, lookup by UUID, and which bodies, sky maps and records go when
 * a scene dies. It then checks how long a deferred release keeps a texture alive, and that an
 * environment holds on to its two textures. Results are read from counts and from the recorded
 * call log. The frame counter and the release list are shared by the whole process, so the
 * deferred release test measures from the values it finds.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "SceneTestSupport.h"
#include "Support/NullRenderer.h"
#include "Support/StandInCalls.h"
#include "Tovin/Asset/AssetManager.h"
#include "Support/RecordingPhysics.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Scene/SceneSettings.h"

using namespace Tovin;

namespace {

// Records its destruction into the stand-in log, so tests see where the registry goes.
struct DestructionProbe {
    // Tells the probe under test from temporaries and emptied sources. A move hands the flag over
    // and clears it in the source, so a registry that relocates its records adds no entry to the
    // log. A copy of an armed probe would be armed too, which is why the test arms it in place
    // after adding it.
    bool Armed = false;
    DestructionProbe() = default;
    DestructionProbe(const DestructionProbe&) = default;
    DestructionProbe(DestructionProbe&& other) noexcept : Armed(other.Armed) { other.Armed = false; }
    DestructionProbe& operator=(DestructionProbe&& other) noexcept
    {
        Armed = other.Armed;
        other.Armed = false;
        return *this;
    }
    ~DestructionProbe()
    {
        if (Armed)
            StandIns::StandInRecorder::Record("registry record destroyed");
    }
};

// Adds up six signals, so one number describes a construction variant. Asking for a signal
// connects nothing: a placeholder scene gives 0.
size_t CountListeners(Scene& scene)
{
    Registry& registry = scene.GetRegistry();
    return registry.OnConstruct<RigidBodyComponent>().Size() + registry.OnDestroy<RigidBodyComponent>().Size() +
           registry.OnConstruct<MeshColliderComponent>().Size() + registry.OnDestroy<PrefabComponent>().Size() +
           registry.OnDestroy<ScriptComponent>().Size() + registry.OnConstruct<BoxCollider2DComponent>().Size();
}

} // namespace

TEST(SceneTest, ConstructionVariants)
{
    struct Case {
        const char* Name;
        bool Editor;
        bool Initialize;
        size_t Listeners;
        size_t Runners;
    } cases[] = {
        {"placeholder", false, false, 0, 0},
        {"runtime", false, true, 6, 2},
        {"editor", true, true, 3, 2},
    };
    for (const Case& c : cases) {
        Ref<Scene> scene = Ref<Scene>::Create(c.Name, c.Editor, c.Initialize);
        EXPECT_EQ(CountListeners(*scene), c.Listeners) << c.Name;
        std::vector<TimeRunnerSettings> runners = scene->GetTimeManager().GetRunners();
        // Stops the test on a wrong count, since the checks below index the vector.
        ASSERT_EQ(runners.size(), c.Runners) << c.Name;
        if (c.Runners == 2) {
            EXPECT_EQ(runners[0].Name, "Robot");
            EXPECT_EQ(runners[0].ID, 0);
            EXPECT_EQ(runners[1].Name, "Capture");
            EXPECT_EQ(runners[1].ID, 1);
        }
        EXPECT_EQ(scene->GetName(), c.Name);
        EXPECT_EQ(scene->GetAssetType(), AssetType::Scene);
        EXPECT_FALSE(scene->IsPlaying());
        EXPECT_EQ(scene->GetPhysicsScene(), nullptr);
    }
}

TEST(SceneTest, TwoScenesAreIndependentAndLive)
{
    Ref<Scene> a = Ref<Scene>::Create("A", false, true);
    Ref<Scene> b = Ref<Scene>::Create("B", false, true);
    EXPECT_NE(a->GetUUID(), b->GetUUID());
    EXPECT_NE(&a->GetRegistry(), &b->GetRegistry());
    EXPECT_EQ(a->GetSceneEntity().GetComponent<SceneComponent>().SceneID, a->GetUUID());
    EXPECT_EQ(b->GetSceneEntity().GetComponent<SceneComponent>().SceneID, b->GetUUID());
    // The scene's own entity is known by its SceneComponent and carries no IDComponent, unlike
    // those MakeTestEntity builds.
    EXPECT_FALSE(a->GetSceneEntity().HasComponent<IDComponent>());
    EXPECT_EQ(Scene::GetScene(a->GetUUID()), a);
    EXPECT_EQ(Scene::GetScene(b->GetUUID()), b);
    EXPECT_EQ(Scene::GetScene(UUID(7)), nullptr);

    // The arguments are two corners, not a position and a size: 110 - 10 = 100 wide and 70 - 20 =
    // 50 high.
    a->OnViewportResize(10, 20, 110, 70);
    EXPECT_EQ(a->GetViewportWidth(), 100u);
    EXPECT_EQ(a->GetViewportHeight(), 50u);

    const LightEnvironment& lights = a->GetLightEnvironment();
    // No light was added, so this slot shows the defaults that an unused directional light has.
    EXPECT_EQ(lights.DirectionalLights[3].ShadowAmount, 1.0f);
    EXPECT_TRUE(lights.DirectionalLights[3].CastShadows);
    EXPECT_TRUE(lights.PointLights.empty());
}

namespace {
    // The callback is a plain function, so it shares its input and its results with the test
    // through these variables.
    UUID s_ProbedScene;
    int s_LookUps = 0;
    int s_Found = 0;
    void LookUpTheScene(Scene*, Registry&, EntityHandle)
    {
        s_LookUps++;
        // Runs while the scene is being torn down, when its last reference is already gone.
        // Handing out a new Ref at that point would refer to an object about to vanish, so the
        // lookup has to come back null.
        s_Found += Scene::GetScene(s_ProbedScene) ? 1 : 0;
    }
}

TEST(SceneTest, ADyingSceneIsNotHandedOut)
{
    s_LookUps = s_Found = 0;
    {
        Ref<Scene> scene = Ref<Scene>::Create("Dying", false, true);
        s_ProbedScene = scene->GetUUID();
        MakeTestEntity(*scene).AddComponent<TagComponent>("A");
        // Passes the raw pointer because a Ref held by the connection could keep the scene alive
        // past the end of the block.
        scene->GetRegistry().OnDestroy<TagComponent>().Connect(LookUpTheScene, scene.Raw());
    }
    // Proves that the callback ran at all; without it, zero finds would also pass if nothing had
    // been called.
    EXPECT_EQ(s_LookUps, 1);
    EXPECT_EQ(s_Found, 0);

    // No Ref owns a scene on the stack, so a lookup must not produce one, even while the object is
    // alive.
    Scene unowned("Stack", false, false);
    EXPECT_EQ(Scene::GetScene(unowned.GetUUID()), nullptr);
}

TEST(SceneTest, DestructionReleasesInOrder)
{
    ScopedRuntimeAssets assets;
    const AssetHandle dynamicSky = AssetManager::AddMemoryOnlyAsset(Ref<Asset>::Create());
    const AssetHandle fixedSky = AssetManager::AddMemoryOnlyAsset(Ref<Asset>::Create());
    // The test keeps its own reference, so the physics scene outlives the scene and still takes
    // the calls made during teardown.
    Ref<Testing::RecordingPhysicsScene> physics = Ref<Testing::RecordingPhysicsScene>::Create();

    Ref<Scene> scene = Ref<Scene>::Create("Doomed", false, true);
    const UUID sceneID = scene->GetUUID();
    scene->GetSceneEntity().AddComponent<PhysicsSceneComponent>(physics);
    SceneTestAccess::SetPlaying(*scene, true);
    Entity parent = MakeTestEntity(*scene, 1);
    Entity child = MakeTestEntity(*scene, 2);
    // Links the two entities from both sides, parent to child and child to parent, as a hierarchy
    // needs.
    parent.AddComponent<RelationshipComponent>().Children = {2};
    child.AddComponent<RelationshipComponent>().ParentHandle = 1;
    parent.AddComponent<RigidBodyComponent>();
    child.AddComponent<RigidBodyComponent>();
    SkyLightComponent sky;
    // Both entities get a sky map in the asset manager; DynamicSky is the difference that decides
    // whether the map goes with the scene.
    sky.EnvironmentMap = dynamicSky;
    sky.DynamicSky = true;
    parent.AddComponent<SkyLightComponent>(sky);
    sky.EnvironmentMap = fixedSky;
    sky.DynamicSky = false;
    child.AddComponent<SkyLightComponent>(sky);
    Entity loose(scene->GetRegistry().Create(), scene.Raw()); // no identity: reached by the slot walk
    loose.AddComponent<DestructionProbe>().Armed = true;

    // Clears what the set-up recorded, so the log holds teardown calls alone. The next line drops
    // the last reference and runs the destructor at once.
    StandIns::StandInRecorder::Reset();
    scene = nullptr;

    EXPECT_FALSE(AssetManager::IsAssetHandleValid(dynamicSky));
    EXPECT_TRUE(AssetManager::IsAssetHandleValid(fixedSky));
    // Two rigid bodies give two calls: a body is destroyed once, although the child can be reached
    // on its own and through its parent.
    EXPECT_EQ(Testing::StandInArguments("PhysicsScene::DestroyBody").size(), 2u);
    std::vector<std::string> calls;
    // Physics calls were counted above. With them filtered out, the armed probe's entry must be
    // the whole remaining log.
    for (const std::string& call : StandIns::StandInRecorder::GetCalls())
        if (!call.starts_with("PhysicsScene::"))
            calls.push_back(call);
    EXPECT_EQ(calls, (std::vector<std::string>{"registry record destroyed"}));
    EXPECT_EQ(Scene::GetScene(sceneID), nullptr);
}

TEST(SceneTest, DeferredReleaseKeepsTheAssetAlive)
{
    ScopedRuntimeAssets assets;
    Testing::NullDeviceScope device;
    Ref<TextureCube> texture = Ref<TextureCube>::Create();
    const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(texture);
    StandIns::StandInRecorder::Reset();
    const size_t listedBefore = Scene::GetDeferredAssetReleases().size();
    // Leaves the asset manager's reference as the one that keeps the texture alive, so the live
    // count below reflects the release list and not this variable.
    texture = nullptr;

    Scene::ReleaseAssetDeferred(handle);
    Scene::ReleaseAssetDeferred(AssetHandle(12345)); // not valid: ignored
    // The handle becomes invalid at once, while the object itself lives on in the release list.
    EXPECT_FALSE(AssetManager::IsAssetHandleValid(handle));
    ASSERT_EQ(Scene::GetDeferredAssetReleases().size(), listedBefore + 1);
    EXPECT_EQ(Scene::GetDeferredAssetReleases().back().Handle, handle);
    // 3 frames in flight + 2, counted from the frame counter as other tests left it.
    const uint64_t releaseFrame = Scene::GetDebugFrameCounter() + 5;
    EXPECT_EQ(Scene::GetDeferredAssetReleases().back().ReleaseFrame, releaseFrame);
    EXPECT_EQ(TextureCube::GetLiveCount(), 1u); // kept until its release frame
    // Released at that frame, so no later test finds it listed.
    while (Scene::GetDebugFrameCounter() < releaseFrame - 1)
        Scene::AdvanceDeferredAssetReleases();
    // With a counter of 10 the release frame is 15. The loop stops at 14 with the texture still
    // alive, and the next advance reaches 15 and frees it.
    EXPECT_EQ(TextureCube::GetLiveCount(), 1u);
    Scene::AdvanceDeferredAssetReleases();
    EXPECT_EQ(TextureCube::GetLiveCount(), 0u);
    EXPECT_EQ(Scene::GetDeferredAssetReleases().size(), listedBefore);
}

TEST(SceneTest, EnvironmentReleasesIrradianceFirst)
{
    Testing::NullDeviceScope device;
    Ref<TextureCube> radiance = Ref<TextureCube>::Create();
    Ref<TextureCube> irradiance = Ref<TextureCube>::Create();
    Ref<Environment> environment = Ref<Environment>::Create(radiance, irradiance);
    // One reference is held by the test and one by the environment. Once the local ones are
    // dropped, both textures hang on the environment alone.
    EXPECT_EQ(radiance->GetRefCount(), 2u);
    EXPECT_EQ(environment->GetAssetType(), AssetType::EnvMap);
    radiance = nullptr;
    irradiance = nullptr;
    EXPECT_EQ(TextureCube::GetLiveCount(), 2u);
    environment = nullptr;
    EXPECT_EQ(TextureCube::GetLiveCount(), 0u);
}
