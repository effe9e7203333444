/*
 * Saves and loads the robot controller component and keeps its motion graph instance matched to
 * the MuJoCo instance that serves the entity. Writing stores the graph's handle and its inputs;
 * reading creates the instance first and then fills the inputs by id. Install registers these
 * functions together with hooks that pose the robots before a scene is written, rebuild instances
 * after a scene file is read, and carry inputs over when a prefab is copied.
 */
#include "Tovin/MotionGraph/RobotControllerComponentKeys.h"

#include "Tovin/NodeGraph/GraphComponentKeys.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/NodeGraph/GraphInputsYAML.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

namespace {

constexpr GraphInputsYAML::Messages RobotMessages = {
    "Input with id {0} was not found in motion graph, while deserializing robot controller component.",
    "Input with id {0}: {1} while deserializing robot controller component."};

// Both handles come from the same MuJoCo instance as the model and data, so they stay consistent.
// The previous instance is handed on to CreateInstance, and callers replace their own reference
// with the result.
Ref<MotionGraph::MotionGraph> Instantiate(MotionGraphAsset& graph, const MujocoSceneInstance& mujoco,
                                          Ref<MotionGraph::MotionGraph> previous)
{
    return graph.CreateInstance(mujoco.SceneAssetHandle, mujoco.GetModel(), mujoco.GetData(), std::move(previous));
}

} // namespace

void WriteRobotController(YAML::Emitter& out, Entity entity, Scene&)
{
    const RobotControllerComponent& controller = entity.GetComponent<RobotControllerComponent>();
    out << YAML::BeginMap << YAML::Key << "MotionGraph" << YAML::Value << controller.MotionGraph;
    // Without an instance, the inputs kept from the last read are written back, so loading and
    // saving a scene whose graph or MuJoCo instance is unavailable does not lose them.
    if (controller.Instance)
        GraphInputsYAML::Write(out, GraphInputsYAML::InputsOf(*controller.Instance.Raw()));
    else if (!controller.UnreadGraphInputs.empty())
        GraphInputsYAML::WriteUnread(out, controller.UnreadGraphInputs);
    out << YAML::EndMap;
}

// Read after the MuJoCo instances exist: the motion graph drives the model of the instance serving the entity.
void ReadRobotController(YAML::Node block, YAML::Node, Entity entity, Scene& scene)
{
    RobotControllerComponent& controller = entity.AddComponent<RobotControllerComponent>();
    // A block without a "MotionGraph" key reads as handle 0.
    controller.MotionGraph =
        AssetManager::GetValidatedHandle(AssetType::MotionGraph, block["MotionGraph"].as<UUID>(UUID(0)));
    if (Ref<MotionGraphAsset> graph = GetMotionGraphPrototype(controller.MotionGraph)) {
        if (Ref<MujocoSceneInstance> mujoco = scene.GetMujocoSceneInstance(entity))
            controller.Instance = Instantiate(*graph, *mujoco, controller.Instance);
    }
    // Inputs come after the instance because they are read into its own inputs. A block without
    // them leaves the new instance as created.
    YAML::Node map = block["GraphInputs"];
    if (!map.IsDefined())
        return;
    Ref<MotionGraph::MotionGraph> instance = controller.Instance;
    if (!instance) {
        // No instance could be made, so the raw inputs are kept for WriteRobotController.
        controller.UnreadGraphInputs = GraphInputsYAML::KeepUnread(map);
        return;
    }
    GraphInputsYAML::ReadInto(map, *instance, RobotMessages);
}

void PutRobotControllersInStartPose(Scene& scene)
{
    scene.GetAllEntitiesWith<RobotControllerComponent>().Each([](EntityHandle, RobotControllerComponent& controller) {
        if (controller.Instance)
            controller.Instance->Initialize(nullptr);
    });
    // With runtime false the update sets the joint states on the MuJoCo instance and syncs them to
    // the entities, so the written transforms show the start pose. Initialize has to come first,
    // or the pose would continue from wherever the graph stood.
    scene.UpdateRobotControllers(StepContext(), false, nullptr);
}

void RebuildRobotControllerInstances(Scene& scene)
{
    // The entities are gathered first, so no instance is replaced while the component pool is
    // being walked.
    std::vector<Entity> controlled;
    scene.GetAllEntitiesWith<RobotControllerComponent>().Each([&](EntityHandle handle) { controlled.emplace_back(handle, &scene); });
    for (Entity entity : controlled) {
        // Controllers that never got an instance are left alone, together with their unread
        // inputs.
        if (!entity.GetComponent<RobotControllerComponent>().Instance)
            continue;
        Ref<MujocoSceneInstance> mujoco = scene.GetMujocoSceneInstance(entity);
        RobotControllerComponent& controller = entity.GetComponent<RobotControllerComponent>();
        // An instance already built for this scene asset is kept; only a different handle leads to
        // a rebuild.
        if (!mujoco || mujoco->SceneAssetHandle == controller.Instance->GetModelHandle())
            continue;
        if (Ref<MotionGraphAsset> graph = GetMotionGraphPrototype(controller.MotionGraph))
            controller.Instance = Instantiate(*graph, *mujoco, controller.Instance);
    }
}

} // namespace Tovin::ComponentKeys

namespace Tovin {

// The copy remakes the destination's graph for its own MuJoCo instance, then takes the source's inputs by
// the rule Initialize follows.
void Scene::CopyRobotControllerGraphInputs(Entity destination, Entity source)
{
    // The destination must have the component; the prefab copy hook below checks this before
    // calling.
    RobotControllerComponent& controller = destination.GetComponent<RobotControllerComponent>();
    if (!controller.Instance)
        return;
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(controller.MotionGraph);
    Ref<MujocoSceneInstance> mujoco = GetMujocoSceneInstance(destination);
    // The type is checked before the cast. If the asset or the MuJoCo instance is missing, the
    // destination keeps its present graph and still receives the inputs below.
    if (asset && asset->GetAssetType() == AssetType::MotionGraph && mujoco)
        controller.Instance = ComponentKeys::Instantiate(*asset.As<MotionGraphAsset>(), *mujoco, controller.Instance);
    const RobotControllerComponent* from = source.TryGetComponent<RobotControllerComponent>();
    Ref<MotionGraph::MotionGraph> to = controller.Instance;
    // Skipped when both components share one instance, where there is nothing to copy.
    if (to && from && from->Instance && !(from->Instance == to))
        MotionGraph::CopyGraphInputs(*from->Instance.Raw(), *to);
}

namespace {

// Adapts the Scene method to the hook's signature and skips copied entities that have no
// controller.
void CopyRobotControllerGraphInputs(Scene& scene, Entity entity, Entity source)
{
    if (entity.HasComponent<RobotControllerComponent>())
        scene.CopyRobotControllerGraphInputs(entity, source);
}

} // namespace

void RobotControllerComponentKeys::Install()
{
    using namespace ComponentKeys;
    // Read last, once every entity and MuJoCo instance exists.
    AddBlockRows({{110, "RobotControllerComponent", HasBlock<RobotControllerComponent>, WriteRobotController,
                   ReadRobotController, false, false, true}});
    SceneHooks::AddSceneWriting(PutRobotControllersInStartPose);
    SceneHooks::AddSceneFileRead(RebuildRobotControllerInstances);
    SceneHooks::AddPrefabCopy(CopyRobotControllerGraphInputs);
}

} // namespace Tovin
