// The internal calls scripts make, with the arguments a script could pass: every row with a body is called
// on a fixture scene with arguments decoded from the input (Support/FuzzArguments.h). An input is a
// sequence of calls: two bytes pick the row (low byte first), the bytes after them its arguments.
#include <fstream>
#include <map>

#include "Scene/SceneTestSupport.h"
#include "Support/FuzzArguments.h"
#include "Support/FuzzScene.h"
#include "Support/FuzzTarget.h"
#include "Support/PhysicsFixtures.h"
#include "Support/NullRenderer.h"
#include "Support/StubAssetManager.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Net/Http/HttpHelpers.h"
#include "Tovin/Net/Hub/Auth.h"
#include "Tovin/Net/Transport/MemoryTransport.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/MessageQueue.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::Fuzzing {

namespace {

// Calls per input, so one input stays quick.
constexpr int MaxCalls = 64;

// The MuJoCo scene of the fixture: a free body with a hinged link over a floor, an actuator on the hinge
// and a site, so every MuJoCo row has something to read and write.
constexpr AssetHandle RobotScene = 701;
constexpr const char* RobotXml = R"(<mujoco><worldbody><geom name="floor" type="plane" size="5 5 0.1"/>
  <body name="base" pos="0 0 1"><freejoint/><geom name="torso" type="box" size="0.1 0.1 0.1"/><site name="edge"/>
    <body name="link" pos="0 0 -0.1"><joint name="hinge" type="hinge" axis="0 1 0"/>
      <geom name="foot" type="sphere" pos="0 0 -0.3" size="0.04"/></body></body></worldbody>
  <actuator><motor name="motor" joint="hinge"/></actuator></mujoco>)";

// The robot scene, a material, a 4 x 2 texture and a mesh and a static mesh that use the material; every
// other handle is unknown.
constexpr AssetHandle FuzzMaterial = 702;
constexpr AssetHandle FuzzTexture = 703;
constexpr AssetHandle FuzzMesh = 704;
constexpr AssetHandle FuzzStaticMesh = 705;

class ScriptCallAssets : public Testing::StubAssetManager<> {
public:
    AssetType GetAssetType(AssetHandle handle) override
    {
        Ref<Asset> asset = GetAsset(handle);
        return asset ? asset->GetAssetType() : AssetType::None;
    }
    bool IsAssetHandleValid(AssetHandle handle) override { return m_Assets.contains(handle); }
    Ref<Asset> GetAsset(AssetHandle handle) override
    {
        auto it = m_Assets.find(handle);
        return it != m_Assets.end() ? it->second : nullptr;
    }
    // Textures a script makes join the fixture's assets until the process ends.
    void AddMemoryOnlyAsset(Ref<Asset> asset) override { m_Assets[asset->Handle] = asset; }

    std::map<AssetHandle, Ref<Asset>> m_Assets;
};

// Kept to the end of the process: the active project holds it too, and static destruction follows no order.
ScriptCallAssets* s_Assets = nullptr;
SceneRenderer* s_Renderer = nullptr;

// The scene's playing worlds: Bullet with a ground and a dynamic box, Box2D with a dynamic body, and a
// MuJoCo instance of the robot; the IDs of the entities that carry them.
std::vector<uint64_t> MakeWorlds(Scene& scene, Ref<PhysicsScene>& physics)
{
    Entity ground = scene.CreateEntity("Ground");
    ground.AddComponent<BoxColliderComponent>().HalfSize = {5.0f, 0.5f, 5.0f};
    ground.AddComponent<RigidBodyComponent>();
    Entity box = scene.CreateEntity("Box");
    box.GetComponent<TransformComponent>().Translation = {0.0f, 2.0f, 0.0f};
    box.AddComponent<BoxColliderComponent>();
    box.AddComponent<SphereColliderComponent>();
    box.AddComponent<RigidBodyComponent>().BodyType = 1;
    Entity flat = scene.CreateEntity("Flat");
    flat.AddComponent<RigidBody2DComponent>().BodyType = RigidBody2DComponent::Type::Dynamic;
    flat.AddComponent<BoxCollider2DComponent>();
    Entity robot = scene.CreateEntity("Robot");
    robot.AddComponent<MujocoSceneComponent>() = {
        RobotScene, Ref<MujocoSceneInstance>::Create(RobotScene, &scene, glm::mat4(1.0f))};

    SceneTestAccess::SetPlaying(scene, true);
    physics = PhysicsSystem::CreatePhysicsScene(&scene);
    scene.GetSceneEntity().AddComponent<PhysicsSceneComponent>(physics);
    StepContext context;
    context.StepNanoseconds = 16666667;
    physics->AddBodiesInBulk(context);
    scene.OnPhysics2DStart();
    return {ground.GetUUID(), box.GetUUID(), flat.GetUUID(), robot.GetUUID()};
}

// A camera, one light of each kind, a mesh and a static mesh with two-slot tables that hold the material, a
// sprite, a text and a 4 x 2 tile grid; their IDs.
std::vector<uint64_t> MakeDrawables(Scene& scene)
{
    Entity camera = scene.CreateEntity("Camera");
    camera.AddComponent<CameraComponent>().Camera.SetViewport(0, 0, 1280, 720);
    scene.OnViewportResize(0, 0, 1280, 720);
    Entity lights = scene.CreateEntity("Lights");
    lights.AddComponent<DirectionalLightComponent>();
    lights.AddComponent<PointLightComponent>();
    lights.AddComponent<SpotLightComponent>();
    lights.AddComponent<SkyLightComponent>();
    Entity mesh = scene.CreateEntity("Mesh");
    auto& submesh = mesh.AddComponent<SubmeshComponent>();
    submesh.AssetID = FuzzMesh;
    submesh.MaterialTable = Ref<MaterialTable>::Create(2);
    submesh.MaterialTable->SetMaterial(1, FuzzMaterial);
    Entity staticMesh = scene.CreateEntity("StaticMesh");
    auto& staticComponent = staticMesh.AddComponent<StaticMeshComponent>();
    staticComponent.AssetID = FuzzStaticMesh;
    staticComponent.MaterialTable = Ref<MaterialTable>::Create(2);
    staticComponent.MaterialTable->SetMaterial(0, FuzzMaterial);
    Entity flat = scene.CreateEntity("Flat");
    flat.AddComponent<SpriteRendererComponent>();
    flat.AddComponent<TextComponent>().TextString = "Title";
    auto& tiles = flat.AddComponent<TileRendererComponent>();
    tiles.Width = 4;
    tiles.Height = 2;
    tiles.MaterialIDs.assign(8, 0);
    return {camera.GetUUID(), lights.GetUUID(), mesh.GetUUID(), staticMesh.GetUUID(), flat.GetUUID()};
}

void StopWorlds(Scene& scene, Ref<PhysicsScene>& physics)
{
    scene.OnPhysics2DStop();
    physics->Destroy();
    scene.GetSceneEntity().RemoveComponentIfExists<PhysicsSceneComponent>();
    physics = nullptr;
    SceneTestAccess::SetPlaying(scene, false);
}

} // namespace

void Setup()
{
    SetUpSceneReads();
    Testing::StartBulletPhysics();
    const std::filesystem::path robot = ScratchDirectory() / "Robot.xml";
    std::ofstream(robot) << RobotXml;
    s_Assets = new ScriptCallAssets();
    s_Assets->IncRefCount();
    s_Assets->m_Assets[RobotScene] = Ref<MujocoSceneAsset>::Create(robot);
    Project::SetActiveAssetManager(Ref<ScriptCallAssets>(s_Assets));
    // The renderer on the null device, for the material, texture and scene renderer rows; never shut down.
    new Testing::NullRendererScope();
    // A render size of its own: there is no window.
    SceneRendererSpecification specification;
    specification.ViewportWidth = 320;
    specification.ViewportHeight = 180;
    specification.ShadowResolution = 1;
    Ref<SceneRenderer> renderer = Ref<SceneRenderer>::Create(nullptr, specification);
    renderer->IncRefCount();
    s_Renderer = renderer.Raw();
    auto add = [](AssetHandle handle, Ref<Asset> asset) {
        asset->Handle = handle;
        s_Assets->m_Assets[handle] = asset;
    };
    add(FuzzMaterial, Ref<MaterialAsset>::Create(false));
    TextureSpecification texture;
    texture.Width = 4;
    texture.Height = 2;
    add(FuzzTexture, Ref<Texture2D>::Create(texture));
    Ref<Mesh> mesh = Ref<Mesh>::Create(AssetHandle(0));
    mesh->GetMaterials()->SetMaterial(0, FuzzMaterial);
    add(FuzzMesh, mesh);
    Ref<StaticMesh> staticMesh = Ref<StaticMesh>::Create(AssetHandle(0));
    staticMesh->GetMaterials()->SetMaterial(1, FuzzMaterial);
    add(FuzzStaticMesh, staticMesh);
    // No input reaches the network or a browser: peers meet in memory, every HTTP transfer is answered
    // here, the sign-in page goes nowhere and no token file is written.
    Net::Transport::InstallFactory([] { return std::make_unique<Net::MemoryTransport>(); });
    Http::SetTransferHook([](const Http::Request&) {
        Http::Reply reply;
        reply.Status = 200;
        reply.Body = "{}";
        return reply;
    });
    setenv("XDG_CONFIG_HOME", ScratchDirectory().c_str(), 1);
    Auth::Get().SetTokenFilePath({});
    Auth::Get().SetOpener([](const std::string&) {});
    // Reports are limited per call name; a steady clock that never moves keeps the log short.
    ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point{}; });
}

// A scene of a parent with a child, a body-less entity, one destroyed and the playing worlds of
// MakeWorlds, fresh for every input, with an audio engine of its own for the audio calls (its thread must
// not outlive the input).
void Run(std::span<const uint8_t> input)
{
    Ref<Scene> scene = NewFuzzScene();
    Entity parent = scene->CreateEntity("Parent");
    Entity child = scene->CreateEntity("Child");
    child.SetParent(parent);
    Entity untagged = scene->CreateEntity();
    untagged.AddComponent<TaskComponent>().Tasks.push_back({"Task", {}});
    Entity gone = scene->CreateEntity("Gone");
    const uint64_t goneID = gone.GetUUID();
    scene->DestroyEntity(gone);
    Ref<PhysicsScene> physics;
    std::vector<uint64_t> live = MakeWorlds(*scene, physics);
    live.insert(live.end(), {parent.GetUUID(), child.GetUUID(), untagged.GetUUID()});
    for (uint64_t id : MakeDrawables(*scene))
        live.push_back(id);
    ScriptEngine::GetMutable().SetSceneContext(scene);
    ScriptEngine::GetMutable().SetSceneRenderer(Ref<SceneRenderer>(s_Renderer));
    MiniAudioEngine::Init(Audio::Graph::DeviceKind::ManualNull);
    MiniAudioEngine::SetSceneContext(scene);

    const std::span<const FuzzCall> calls = GetFuzzCalls();
    FuzzArguments arguments(input, live, goneID, {RobotScene, FuzzMaterial, FuzzTexture, FuzzMesh, FuzzStaticMesh});
    for (int i = 0; i < MaxCalls && !arguments.Empty(); i++) {
        const uint8_t pick = arguments.Byte();
        // Without a scene or a scene renderer now and then: every call must hold up without them too.
        if (pick == 0xFF)
            ScriptEngine::GetMutable().SetSceneContext(nullptr);
        if (pick == 0xFE)
            ScriptEngine::GetMutable().SetSceneRenderer(nullptr);
        // Two bytes name the row: there are more rows than one byte reaches.
        const size_t row = (size_t(pick) | size_t(arguments.Byte()) << 8) % calls.size();
        calls[row].Call(arguments);
        scene->RunPostUpdateQueue();
    }

    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    ScriptEngine::GetMutable().SetSceneRenderer(nullptr);
    s_Renderer->GetDebugRenderer().ClearRenderQueue();
    MiniAudioEngine::Shutdown();
    StopWorlds(*scene, physics);
    MessageQueue::Access([](std::vector<QueuedMessage>& messages) { messages.clear(); });
}

void WriteSeeds(SeedWriter& seeds)
{
    std::vector<uint8_t> everyRow;
    for (size_t row = 0; row < GetFuzzCalls().size(); row++) {
        everyRow.push_back(uint8_t(row & 0xFF));
        everyRow.push_back(uint8_t(row >> 8));
        for (uint8_t byte : {2, 1, 3, 7, 2, 2, 0, 5, 9, 1, 1, 3})
            everyRow.push_back(byte);
        if (everyRow.size() > 600) {
            seeds.Add("rows-" + std::to_string(row) + ".bin", everyRow);
            everyRow.clear();
        }
    }
    seeds.Add("rows-last.bin", everyRow);
}

} // namespace Tovin::Fuzzing
