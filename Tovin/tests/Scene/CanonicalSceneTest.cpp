/*
 * Checks that scenes survive serialization: text that is read and written again keeps its bytes,
 * and a scene built in code writes the same text as canonical.tscene. SetUp registers assets and
 * script metadata under fixed numbers, BuildScene fills settings, entities, physics and graphs
 * that refer to those numbers, and Write and Read run the serializer in each direction. The
 * builder and canonical.tscene describe the same scene, so a change to one needs the same change
 * in the other. Further tests cover the fixture scenes in the data folders, the overlay key that
 * is left out when on, the graph inputs, and the path through an asset pack.
 */
#include "GraphTestSupport.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/NodeGraph/GraphInputsYAML.h"
#include "SceneYAMLTestSupport.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

constexpr uint64_t PlayerScript = 9001;

class CanonicalSceneTest : public SceneYAMLTest {
protected:
    // Handles are registered before a test reads or builds a scene, since scenes refer to assets
    // and scripts by these numbers alone.
    void SetUp() override
    {
        SceneYAMLTest::SetUp();
        AddAsset(101, AssetType::Mesh);
        AddAsset(102, AssetType::StaticMesh);
        AddAsset(201, AssetType::Material);
        AddAsset(202, AssetType::Material);
        AddAsset(301, AssetType::Texture);
        AddAsset(401, AssetType::EnvMap);
        AddAsset(501, AssetType::Font);
        AddAsset(601, AssetType::Prefab);
        AddGraphAssets();
        m_Assets->AddObject(801, Ref<MeshColliderAsset>::Create(AssetHandle(102)));

        ScriptMetadata player;
        player.FullName = "Game.Player";
        // The keys are the field ids that BuildScript uses to set values, and a trailing true
        // marks an array field, which is resized there before its elements are set.
        player.Fields = {
            {1, {"Speed", DataType::Float}},        {2, {"Count", DataType::Int}},
            {3, {"Flag", DataType::Bool}},          {4, {"Name", DataType::String}},
            {5, {"Targets", DataType::Vector3, true}}, {6, {"Letter", DataType::Byte}},
            {7, {"Ids", DataType::ULong, true}},    {8, {"Self", DataType::Entity}},
            {9, {"Bools", DataType::Bool, true}},   {10, {"Level", DataType::Scene}},
        };
        Testing::FakeScripts::AddScript(PlayerScript, player);
    }

    // Graph inputs of every kind; the prototypes start from other values than the file's.
    void AddGraphAssets()
    {
        Ref<AnimationGraphAsset> animation = Ref<AnimationGraphAsset>::Create();
        animation->Mesh = 101;
        animation->Prototype = AnimationPrototype(101);
        GraphValue::Value pose = GraphValue::CreateObject("Pose");
        pose.AddMember("Weight", 1.0f);
        // Nine inputs, of which BuildGraphs overwrites the first six. Label, Pose and Nothing keep
        // these values on the instance, so a read has to leave them as the prototype made them.
        animation->Prototype->Inputs = {Endpoint("Flag", false), Endpoint("Count", int32_t(0)), Endpoint("Ticks", int64_t(0)),
                                        Endpoint("Speed", 0.0f), Endpoint("Precise", 0.0), Endpoint("Aim", Vec3(0.0f, 0.0f, 0.0f)),
                                        Endpoint("Label", "idle"), Endpoint("Pose", pose), Endpoint("Nothing", GraphValue::Value())};
        m_Assets->AddObject(701, animation);

        Ref<MotionGraphAsset> motion = MakeCompiledGraph<MotionGraphAsset>();
        motion->Prototype->TargetAssetHandle = 703;
        // Added to whatever inputs the compiled graph already has. The scene gives Gain as -2.5,
        // so the two values can be told apart.
        motion->Prototype->Inputs.push_back({Identifier("Gain"), 1.0f});
        m_Assets->AddObject(702, motion);
        m_Assets->AddObject(703, Ref<Asset>::Create());
        // Handle 703 is registered as a MuJoCo scene while the object behind it is a plain Asset.
        // The robot can name it, but building its simulation fails, and the first test strips that
        // error line from its log.
        AddAsset(703, AssetType::MujocoScene);
    }

    // The emitter ends its text without a line break while the scene files end with one, so it is
    // added here for the byte comparison.
    static std::string Write(const Ref<Scene>& scene)
    {
        YAML::Emitter out;
        SceneSerializer(scene).SerializeToYAML(out);
        return std::string(out.c_str()) + "\n";
    }

    // Uses EXPECT because gtest's ASSERT macros need a function returning void, and this one
    // returns a scene. After a failed read the caller still gets the scene, in whatever state the
    // reader left it.
    static Ref<Scene> Read(const std::string& text)
    {
        Ref<Scene> scene = Ref<Scene>::Create("UntitledScene", false, true);
        EXPECT_TRUE(SceneSerializer(scene).DeserializeFromYAML(text));
        return scene;
    }

    static void BuildSettings(SceneSettings& settings)
    {
        settings.TimeMode = SceneTimeMode::HighPerformanceDeterministic;
        settings.DisableViewportInHighPerformanceMode = true;
        settings.StrictUIResponsiveness = false;
        settings.StrictUIHz = 120;
        settings.AutoDisableResponsiveness = false;
        settings.FreeStepEnabled = true;
        // The loop below copies name, rate and id from the first two runners. The MuJoCo and
        // recorder tasks spell the same values out by hand, so a change here has to be repeated
        // there.
        settings.TimeRunners = {{"Main", 60.0, 0, false}, {"Physics", 120.0, 1, true}, {"Record", 25.0, 2, false}};
        // The position in this list decides each task's values in the loop below, so moving or
        // inserting an entry changes the written scene and breaks the match with canonical.tscene.
        TimeTaskSettings* tasks[] = {
            &settings.OnPreUpdateSettings, &settings.OnUpdateSettings, &settings.OnPhysicsUpdateSettings,
            &settings.OnLateUpdateSettings, &settings.OnPostUpdateSettings,
            &settings.UpdateRobotControllersSettings, &settings.UpdateAnimationSettings,
            &settings.UpdateAudioSceneSubsystemSettings, &settings.UpdateExternalActionGateSettings,
            &settings.Box2DSettings, &settings.JoltSettings,
        };
        int32_t index = 0;
        for (TimeTaskSettings* task : tasks) {
            // The values follow from the index at different periods, which sets neighbouring tasks
            // apart. The audio task at index 7 gets runner Physics (7 % 2 = 1), is disabled (7 % 3
            // = 1), and has phase 7 % 5 = 2 and priority 7 * 10 - 20 = 50.
            const TimeRunnerSettings& runner = settings.TimeRunners[index % 2];
            task->Enabled = index % 3 == 0;
            task->Task.Runner = {runner.Name, runner.Frequency, runner.ID, false};
            task->Task.Phase = index % 5;
            task->Task.Priority = index * 10 - 20;
            index++;
        }
        MujocoTaskSettings& mujoco = settings.MujocoSettings;
        mujoco.Enabled = false;
        mujoco.Task.Runner = {"Main", 60.0, 0, false};
        mujoco.Task.Phase = 3;
        mujoco.Task.Priority = 7;
        mujoco.Substeps = 4;
        mujoco.Mode = 1;
        mujoco.DefaultBackend = 0;
        mujoco.ShowBakeDebugHUD = true;
        mujoco.ShowPrefetchStatus = true;
        mujoco.ConcurrentBaking = true;
        mujoco.VHACDInternalThreading = false;
        mujoco.VHACDMaxVerticesPerHull = 64;
        mujoco.VolumeErrorPct = 0.5f;
        mujoco.MaxRecursionDepth = 5;
        mujoco.MaxVoxelResolution = 200000;
        mujoco.MaxThreshold = 0.125f;
        // The writer emits this key just when the overlay is off. The overlay test erases the
        // resulting line from canonical.tscene, so the value has to stay false here.
        mujoco.IKOverlay = false;
        // Both recorders run on the 25 Hz runner, which the loop above does not reach because
        // index % 2 picks one of the first two.
        for (TimeTaskSettings* recorder : {&settings.UpdateDataRecorderSettings,
                                           &settings.UpdateDataCameraRecorderSettings}) {
            recorder->Enabled = false;
            recorder->Task.Runner = {"Record", 25.0, 2, false};
            recorder->Task.Phase = 4;
            recorder->Task.Priority = 1;
        }

        ObserverConfig& observer = settings.ObserverConfig;
        observer.TotalEpisodes = 12;
        observer.FilesPerChunk = 3;
        observer.MaxDataFileSizeMB = 7;
        observer.MaxVideoFileSizeMB = 9;
        observer.EpisodesPerFile = 2;
        observer.MaxEpisodeDurationSeconds = 30;
        observer.EnableDiscardFailedEpisodes = true;
        observer.DataHz = 25.0;
        observer.VideoFramerate = 25.0;
        observer.PixelFormat = PixelFormat::YUV420p;
        observer.DataRecordMode = DataRecordMode::MujocoFull;
        observer.DataWriteMode = DataWriteMode::CSV;
        observer.VideoCodec = VideoCodec::HEVC;
        observer.VideoMethod = VideoMethod::RawRGBA;
        observer.EnableRecordVideo = false;
        observer.EnableRecordData = false;
        observer.EnableRecordMasks = true;
        observer.EnableMaskJitter = false;
        observer.OutputDirectory = "recordings/run 1";
        // The camera is named by entity id. BuildScene creates entity 1002 after these settings
        // are filled, so the entity cannot be looked up at this point.
        observer.Cameras = {{1002, {}, "front", 640, 480}};
        observer.RegisteredTasks = {{3, "pick the cube"}};

        settings.EditorCamera = {{1.0f, 2.0f, 3.0f}, {0.5f, 0.0f, -1.0f}, 4.25f, 0.5f, -1.5f};
    }

    void BuildScript(Scene& scene, Entity entity)
    {
        entity.AddComponent<ScriptComponent>().ScriptID = PlayerScript;
        // Creates the storage entry for entity 1001 with the script's fields; without it the at()
        // lookups that follow would find nothing.
        scene.GetScriptStorage().InitializeEntityStorage(PlayerScript, 1001);
        auto& fields = scene.GetScriptStorage().EntityStorage.at(1001).Fields;
        fields.at(1).SetValue(2.5f);
        fields.at(2).SetValue(int32_t(-3));
        fields.at(3).SetValue(true);
        // The colon and quotes have a meaning in YAML, so this text survives a round trip only if
        // the writer quotes and escapes it.
        fields.at(4).SetValue<std::string>("hero: \"one\"");
        fields.at(5).Resize(2);
        fields.at(5).SetValue(0, glm::vec3(1.0f, 2.0f, 3.0f));
        fields.at(5).SetValue(1, glm::vec3(0.5f, 0.0f, -1.0f));
        fields.at(6).SetValue(uint8_t('-'));
        fields.at(7).Resize(2);
        fields.at(7).SetValue(0, uint64_t(7));
        // The largest unsigned 64-bit value does not fit a signed integer, and a double would
        // round it, so it has to be read as unsigned.
        fields.at(7).SetValue(1, uint64_t(0xFFFFFFFFFFFFFFFF));
        fields.at(8).SetValue(uint64_t(1001));
        // Element 1 is left as Resize made it, between two elements that are set.
        fields.at(9).Resize(3);
        fields.at(9).SetValue(0, true);
        fields.at(9).SetValue(2, true);
        fields.at(10).SetValue(uint64_t(77));
    }

    // Entities get fixed ids because components, settings and tests refer to them by number. The
    // order of the helpers matters as well: BuildGraphs moves entity 1010, which BuildPhysics
    // creates, under the robot.
    Ref<Scene> BuildScene()
    {
        Ref<Scene> scene = Ref<Scene>::Create("Canonical", false, true);
        BuildSettings(scene->GetSettings());
        scene->GetPrefabManager().GetInstances()[601] = {1003};

        Entity root = scene->CreateEntityWithID(1001, EntityDomain::Client, "Root");
        Entity camera = scene->CreateEntityWithID(1002, EntityDomain::Client, "Camera");
        Entity mesh = scene->CreateEntityWithID(1003, EntityDomain::Client, "Mesh");
        Entity staticMesh = scene->CreateEntityWithID(1004, EntityDomain::Client, "Static mesh");
        Entity lights = scene->CreateEntityWithID(1005, EntityDomain::Both, "Lights");
        Entity sprites = scene->CreateEntityWithID(1006, EntityDomain::Server, "");
        camera.SetParent(root);
        mesh.SetParent(root);
        staticMesh.SetParent(mesh);

        root.AddComponent<MetadataComponent>().Data = "spawn point";
        TaskComponent& tasks = root.AddComponent<TaskComponent>();
        tasks.IsActive = true;
        tasks.PendingTaskCount = 2;
        // Patrol has two entries and Idle none, which covers a filled and an empty nested list.
        tasks.Tasks = {{"Patrol", {{"Walk"}, {"Look"}}}, {"Idle", {}}};
        TransformComponent& transform = root.GetComponent<TransformComponent>();
        transform.Translation = {1.0f, 2.0f, 3.0f};
        transform.SetRotationEuler({0.5f, -0.25f, 0.0f});
        transform.Scale = {2.0f, 2.0f, 2.0f};
        BuildScript(*scene, root);

        CameraComponent& cameraComponent = camera.AddComponent<CameraComponent>();
        // The camera is orthographic, yet the perspective values are set too, so a writer that
        // kept just the active projection's values would lose some.
        cameraComponent.Camera.SetProjectionType(SceneCamera::ProjectionType::Orthographic);
        cameraComponent.Camera.SetPerspectiveVerticalFOV(60.0f);
        cameraComponent.Camera.SetPerspectiveNearClip(0.5f);
        cameraComponent.Camera.SetPerspectiveFarClip(500.0f);
        cameraComponent.Camera.SetOrthographicSize(8.0f);
        cameraComponent.Camera.SetOrthographicNearClip(-2.0f);
        cameraComponent.Camera.SetOrthographicFarClip(2.0f);
        cameraComponent.Primary = false;
        camera.AddComponent<AudioListenerComponent>() = {true, 1.5f, 3.0f, 0.25f};

        PrefabComponent& prefab = mesh.AddComponent<PrefabComponent>();
        prefab = {601, 7001, 7002, 7003, 3, {123456789}};
        mesh.AddComponent<MeshComponent>().AssetID = 101;
        SubmeshComponent& submesh = mesh.AddComponent<SubmeshComponent>();
        submesh.AssetID = 101;
        submesh.SubmeshIndex = 2;
        submesh.MaterialTable->SetMaterial(0, 201);
        // Slot 1 stays unset, so the material table has a gap that reading must not close up.
        submesh.MaterialTable->SetMaterial(2, 202);
        submesh.Visible = false;

        StaticMeshComponent& staticMeshComponent = staticMesh.AddComponent<StaticMeshComponent>(AssetHandle(102));
        staticMeshComponent.MaterialTable->SetMaterial(1, 202);
        staticMeshComponent.Visible = false;
        staticMesh.AddComponent<MeshTagComponent>().EntityID = 1003;
        AudioComponent& audio = staticMesh.AddComponent<AudioComponent>();
        audio = {"Play_Music", 3735928559u, true, false, 0.5f, 1.25f, true};

        // These braced lists fill members in declaration order, here and in BuildPhysics.
        // Reordering a component's members can shift values without a compile error when the types
        // agree.
        lights.AddComponent<DirectionalLightComponent>() = {{1.0f, 0.5f, 0.25f}, 2.0f, false, false, 0.75f, 0.5f};
        lights.AddComponent<PointLightComponent>() = {{0.5f, 1.0f, 0.5f}, 3.0f, 0.25f, 2.0f, 20.0f, false, true, 2.0f};
        lights.AddComponent<SpotLightComponent>() = {{1.0f, 1.0f, 0.5f}, 4.0f, 15.0f, 45.0f, 2.5f, true, true, 0.5f};
        lights.AddComponent<SkyLightComponent>() = {401, 2.0f, 0.5f, true, {3.0f, 0.25f, 0.5f}};

        sprites.AddComponent<SpriteRendererComponent>() = {{0.5f, 0.25f, 1.0f, 1.0f}, 301, 2.0f, {0.25f, 0.0f},
                                                           {0.75f, 1.0f}, true};
        TileRendererComponent& tiles = sprites.AddComponent<TileRendererComponent>();
        tiles.StaticMesh = 102;
        tiles.Width = 4;
        tiles.Height = 2;
        tiles.Materials = {Ref<MaterialTable>::Create(1), Ref<MaterialTable>::Create(1)};
        tiles.Materials[0]->SetMaterial(0, 201);
        tiles.Materials[1]->SetMaterial(1, 202);
        TextComponent& text = sprites.AddComponent<TextComponent>();
        text = {"Hello, world", 0, 501, {1.0f, 1.0f, 0.5f, 1.0f}, 1.5f, 0.25f, 20.0f, true, true, 0.5f,
                {0.0f, 0.0f, 0.0f, 0.5f}};
        BuildPhysics(*scene);
        BuildGraphs(*scene, mesh);
        return scene;
    }

    static void BuildPhysics(Scene& scene)
    {
        Entity flat = scene.CreateEntityWithID(1007, EntityDomain::Client, "Flat");
        flat.AddComponent<RigidBody2DComponent>() = {RigidBody2DComponent::Type::Dynamic, true, 2.0f, 0.5f, 0.25f,
                                                     0.5f, true};
        flat.AddComponent<BoxCollider2DComponent>() = {{0.5f, -0.5f}, {2.0f, 3.0f}, 4.0f, 0.25f};
        flat.AddComponent<CircleCollider2DComponent>() = {{1.0f, 0.0f}, 1.5f, 2.0f, 0.75f};

        Entity body = scene.CreateEntityWithID(1008, EntityDomain::Client, "Body");
        body.AddComponent<RigidBodyComponent>() = {1, 3, true, 4.0f, 0.5f, 0.25f, true, true, 1,
                                                   {1.0f, 2.0f, 3.0f}, {0.0f, 0.5f, 0.0f}, 100.0f, 10.0f, 5};
        body.AddComponent<CharacterControllerComponent>() = {45.0f, 0.25f, 2, true, true, true};
        // The compound names other entities by id: 1007 is the flat one created above, 1004 the
        // static mesh from BuildScene.
        body.AddComponent<CompoundColliderComponent>() = {true, true, {1007, 1004}};
        body.AddComponent<BoxColliderComponent>() = {{1.0f, 2.0f, 3.0f}, {0.0f, 0.5f, 0.0f}, 0.25f, 0.5f};
        body.AddComponent<SphereColliderComponent>() = {2.0f, {0.5f, 0.0f, 0.0f}, 0.75f, 0.25f};
        body.AddComponent<CapsuleColliderComponent>() = {0.25f, 1.5f, {0.0f, 0.0f, 1.0f}, 0.125f, 0.5f};
        MeshColliderComponent& meshCollider = body.AddComponent<MeshColliderComponent>();
        meshCollider = {801, 0, true, 0.25f, 0.5f, 2};

        Entity link = scene.CreateEntityWithID(1010, EntityDomain::Client, "Link");
        link.AddComponent<MujocoGeomComponent>().ID = 4;
        link.AddComponent<MujocoBodyComponent>().ID = 5;
        link.AddComponent<MujocoBoxColliderComponent>() = {250.0f, {0.5f, 0.05f, 0.005f}, 2, 3};
        link.AddComponent<MujocoSphereColliderComponent>() = {100.0f, 0.25f, {0.5f, 0.1f, 0.01f}, 1, 2};
        link.AddComponent<MujocoCapsuleColliderComponent>() = {200.0f, 0.125f, 0.5f, {1.0f, 0.2f, 0.02f}, 4, 0};
        MujocoCylinderColliderComponent& cylinder = link.AddComponent<MujocoCylinderColliderComponent>();
        // The cylinder component derives from the capsule's, so the braced list is assigned to
        // that base part and follows the capsule's member order.
        static_cast<MujocoCapsuleColliderComponent&>(cylinder) = {300.0f, 0.5f, 1.0f, {0.25f, 0.1f, 0.01f}, 0, 1};
        link.AddComponent<MujocoMeshColliderComponent>() = {102, 555, 800.0f, {0.75f, 0.1f, 0.01f}, 1, 0};
        PhysicsDecompositionComponent& decomposition = link.AddComponent<PhysicsDecompositionComponent>();
        decomposition.ConvexBackendOverride = true;
        decomposition.ConvexBackend = PhysicsDecompositionComponent::CoACD;
        decomposition.ConvexMaxHulls = 12;
        decomposition.ConvexMaxVerticesPerHull = 64;
        decomposition.ConvexPadding = 0.5f;
        decomposition.ConvexMinOccupancy = 0.25f;
        decomposition.ConvexAutoSubdivisions = 3;
        decomposition.ConvexDetailRegions = {{{1.0f, 2.0f, 3.0f}, {0.5f, 0.5f, 0.25f}, {0.0f, 1.5f, 0.0f}, 4}};
        decomposition.ConvexThreshold = 0.125f;
        decomposition.ConvexVoxelResolution = 200000;
        MujocoJointComponent& joint = link.AddComponent<MujocoJointComponent>();
        joint = {MujocoJointComponent::Slide, {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}, true, -0.5f, 0.75f, 2.0f,
                 0.5f, 0.25f, 7};
    }

    // A robot under a MuJoCo root, and an animated mesh whose instance holds inputs that differ from the
    // prototype, so reading the file sets them.
    void BuildGraphs(Scene& scene, Entity mesh)
    {
        Entity robot = scene.CreateEntityWithID(1009, EntityDomain::Client, "Robot");
        robot.AddComponent<MujocoSceneComponent>().MujocoScene = 703;
        scene.GetEntityWithUUID(1010).SetParent(robot);
        RobotControllerComponent& controller = robot.AddComponent<RobotControllerComponent>();
        controller.MotionGraph = 702;
        // Asset 703 holds the MuJoCo scene's place without a model, so the robot gets no graph instance and
        // keeps its inputs as the file gives them.
        controller.UnreadGraphInputs = fmt::format("{}: -2.5", InputID("Gain"));

        AnimationComponent& animation = mesh.AddComponent<AnimationComponent>();
        animation.AnimationGraph = 701;
        // The inputs are changed on a fresh instance and not on the prototype, so a later read
        // starts from the prototype's values and must take the others from the file.
        Ref<AnimationGraph::AnimationGraph> graph = m_Assets->GetAsset(701).As<AnimationGraphAsset>()->CreateInstance(101, nullptr);
        animation.Instance = graph;
        // Dereferences the lookup unchecked, so each name used below must be among the inputs set
        // in AddGraphAssets.
        auto input = [&](const char* name) { return *graph->FindInput(Identifier(name)); };
        input("Flag").Set(true);
        input("Count").Set(int32_t(-7));
        // 1 << 40 is 1099511627776, beyond 32 bits; a read through a 32-bit integer would lose it.
        input("Ticks").Set(int64_t(1) << 40);
        input("Speed").Set(0.5f);
        // 0.5 and 0.125 are exact in binary, so their decimal text can read back to the identical
        // value.
        input("Precise").Set(0.125);
        const float aim[3] = {1.0f, -2.0f, 0.25f};
        for (uint32_t i = 0; i < 3; i++)
            input("Aim")[i].Set(aim[i]);
    }
};

} // namespace

TEST_F(CanonicalSceneTest, TheCanonicalFileReadsAndWritesBackByteForByte)
{
    const std::string canonical = ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "canonical.tscene");
    ASSERT_FALSE(canonical.empty());
    LogCapture log;
    EXPECT_EQ(Write(Read(canonical)), canonical);
    // Asset 703 holds the MuJoCo scene's place without a model: the robot's instance stays empty.
    std::string text = log.Text();
    const std::string empty = "error: Failed to rebuild MuJoCo scene instance: invalid MuJoCo scene handle\n";
    // Removes each occurrence of the expected error. The search starts over after an erase, and
    // the text gets shorter every time, so the loop ends; a log without the line passes as well.
    for (size_t at = text.find(empty); at != std::string::npos; at = text.find(empty))
        text.erase(at, empty.size());
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
    EXPECT_EQ(text.find("warning"), std::string::npos) << text;
}

// The scene file's key order is the block rows' numbers, which each system registers: every fixture scene of
// the tests' data folders reads and writes back byte for byte.
TEST_F(CanonicalSceneTest, EveryFixtureSceneReadsAndWritesBackByteForByte)
{
    // Two steps up from the data directory lead to the tests root, as the layout is
    // root/folder/data. The macro's path must not end in a slash, since parent_path would spend
    // one step on it.
    const std::filesystem::path testsRoot = std::filesystem::path(TV_TEST_DATA_DIR).parent_path().parent_path();
    std::vector<std::filesystem::path> scenes;
    for (const auto& folder : std::filesystem::directory_iterator(testsRoot)) {
        const std::filesystem::path data = folder.path() / "data";
        if (!std::filesystem::is_directory(data))
            continue;
        for (const auto& file : std::filesystem::recursive_directory_iterator(data)) {
            if (file.path().extension() == ".tscene")
                scenes.push_back(file.path());
        }
    }
    // Without this an empty search, after a moved folder for example, would pass by comparing
    // nothing.
    ASSERT_FALSE(scenes.empty());
    for (const std::filesystem::path& path : scenes) {
        const std::string text = ReadTextFile(path);
        EXPECT_EQ(Write(Read(text)), text) << path;
    }
}

// The MuJoCo block of a scene that keeps the IK overlay on ends at "MaxThreshold", as an outside scene's does:
// it reads with the overlay on and writes back without a key of its own.
TEST_F(CanonicalSceneTest, ASceneWithTheOverlayOnCarriesNoOverlayKey)
{
    std::string text = ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "canonical.tscene");
    // Matches the whole line with its indentation and line break, so that the erase leaves no
    // blank line behind.
    const std::string line = "    IKOverlay: false\n";
    const size_t at = text.find(line);
    // Has to stop the test: erase with npos as its position would throw.
    ASSERT_NE(at, std::string::npos);
    text.erase(at, line.size());
    Ref<Scene> scene = Read(text);
    // With the key absent the setting is on, and the write below must then omit it again.
    EXPECT_TRUE(scene->GetSettings().MujocoSettings.IKOverlay);
    EXPECT_EQ(Write(scene), text);
}

TEST_F(CanonicalSceneTest, ACodeBuiltSceneWritesTheSameBytesAfterARead)
{
    const std::string first = Write(BuildScene());
    const std::string canonical = ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "canonical.tscene");
    // Ties the builder to the file, so a new component or setting belongs in both.
    EXPECT_EQ(first, canonical);
    EXPECT_EQ(Write(Read(first)), first);
}

// The file's graph inputs reach the animation instance as graph values of the prototype's kinds: every id and
// value of the code-built instance, the string and object inputs (written as 0) kept as the prototype has
// them. The robot, whose MuJoCo scene has no model, has no graph and keeps its inputs as the file's text.
TEST_F(CanonicalSceneTest, GraphInputsReadBackAsTheSameGraphValues)
{
    const std::string canonical = ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "canonical.tscene");
    Ref<Scene> read = Read(canonical);
    Ref<Scene> built = BuildScene();
    auto inputsOf = [](const Ref<Scene>& scene, UUID id) {
        return GraphInputsYAML::InputsOf(*scene->GetEntityWithUUID(id).GetComponent<AnimationComponent>().Instance.Raw());
    };
    auto unreadOf = [](const Ref<Scene>& scene) {
        return scene->GetEntityWithUUID(1009).GetComponent<RobotControllerComponent>().UnreadGraphInputs;
    };
    EXPECT_FALSE(read->GetEntityWithUUID(1009).GetComponent<RobotControllerComponent>().Instance);
    EXPECT_EQ(unreadOf(read), unreadOf(built));
    for (UUID id : {UUID(1003)}) {
        const auto expected = inputsOf(built, id);
        const auto actual = inputsOf(read, id);
        // Stops on a mismatch because the loop indexes both lists up to the expected size.
        ASSERT_EQ(actual.size(), expected.size()) << uint64_t(id);
        for (size_t i = 0; i < expected.size(); i++) {
            EXPECT_EQ(actual[i].first, expected[i].first) << uint64_t(id) << " input " << i;
            EXPECT_EQ(GraphValue::Value(actual[i].second), GraphValue::Value(expected[i].second)) << uint64_t(id) << " input " << i;
        }
    }
}

TEST_F(CanonicalSceneTest, ThePackPathGivesTheSameScene)
{
    Ref<Scene> built = BuildScene();
    // Declared before the reader, so the directory is removed after the reader is gone.
    TempDirectory dir;
    AssetPackSceneInfo info;
    {
        // The writer lives in its own block so that it is destroyed, and its file finished, before
        // the reader opens it.
        FileStreamWriter writer(dir.Path() / "pack.bin");
        // Sixteen leading bytes put the scene at a nonzero offset, so code that assumed the start
        // of the file would fail the checks below.
        writer.WriteZero(16);
        ASSERT_TRUE(SceneSerializer(built).SerializeToAssetPack(writer, info));
    }
    EXPECT_EQ(info.PackedOffset, 16u);
    FileStreamReader reader(dir.Path() / "pack.bin");
    // The scene is the last thing written, so its size is the file's length less the 16 bytes in
    // front.
    EXPECT_EQ(info.PackedSize, reader.GetStreamSize() - 16);
    Ref<Scene> fromPack = Ref<Scene>::Create("UntitledScene", false, true);
    ASSERT_TRUE(SceneSerializer(fromPack).DeserializeFromAssetPack(reader, info));
    // Compares through the text form, so a value that the text does not carry is not covered here.
    EXPECT_EQ(Write(fromPack), Write(built));
}
