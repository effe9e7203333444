#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include <stdexcept>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

namespace {

constexpr const char* Vec3ClassName = "vec<3,float,0>";

bool IsVec3(const GraphValue::ValueView& value)
{
    return value.IsObjectWithClassName(Vec3ClassName) && value.Size() >= 3;
}

// Kinds without a file form are written as 0; void inputs are left out.
void WriteGraphInputs(YAML::Emitter& out, const GraphInputTable& inputs)
{
    out << YAML::Key << "GraphInputs" << YAML::Value << YAML::BeginMap;
    for (const auto& [id, input] : inputs.GetEntries()) {
        const GraphValue::ValueView value = input.GetView();
        if (value.IsVoid())
            continue;
        out << YAML::Key << id << YAML::Value;
        if (value.IsBool())
            out << value.GetBool();
        else if (value.IsInt32())
            out << value.GetInt32();
        else if (value.IsInt64())
            out << value.GetInt64();
        else if (value.IsFloat32())
            out << value.GetFloat32();
        else if (value.IsFloat64())
            out << value.GetFloat64();
        else if (IsVec3(value))
            out << glm::vec3(value[0u].GetFloat32(), value[1u].GetFloat32(), value[2u].GetFloat32());
        else
            out << int32_t(0);
    }
    out << YAML::EndMap;
}

// The file value takes the kind the input has; a kind without a file form keeps its value.
void ReadGraphInput(YAML::Node node, GraphValue::Value& input)
{
    GraphValue::ValueView value = input.GetView();
    if (value.IsBool())
        value.Set(node.as<bool>());
    else if (value.IsInt32())
        value.Set(node.as<int32_t>());
    else if (value.IsInt64())
        value.Set(node.as<int64_t>());
    else if (value.IsFloat32())
        value.Set(node.as<float>());
    else if (value.IsFloat64())
        value.Set(node.as<double>());
    else if (IsVec3(value)) {
        const glm::vec3 vector = node.as<glm::vec3>();
        for (uint32_t i = 0; i < 3; i++)
            value[i].Set(vector[int(i)]);
    }
}

struct GraphMessages {
    const char* NotFound;
    const char* Unreadable;
};

constexpr GraphMessages AnimationMessages = {
    "Input with id {0} was not found in animation graph, while deserializing animation component.",
    "Input with id {0}: {1} while derializing animation component."};
constexpr GraphMessages RobotMessages = {
    "Input with id {0} was not found in motion graph, while deserializing robot controller component.",
    "Input with id {0}: {1} while deserializing robot controller component."};

// An id that is not a number raises past the entry handler and ends the entity list.
void ReadGraphInputs(YAML::Node map, GraphInputTable& inputs, const GraphMessages& messages)
{
    for (auto pair : map) {
        const uint32_t id = pair.first.as<uint32_t>();
        try {
            ReadGraphInput(pair.second, inputs.At(id));
        } catch (const std::out_of_range&) {
            TV_CORE_WARN(fmt::runtime(messages.NotFound), id);
        } catch (const YAML::Exception& e) {
            TV_CORE_WARN(fmt::runtime(messages.Unreadable), id, e.msg);
        }
    }
}

template <typename C>
void WriteGraphBlock(YAML::Emitter& out, const C& component, const char* handleKey, AssetHandle handle)
{
    out << YAML::BeginMap << YAML::Key << handleKey << YAML::Value << handle;
    if (component.Instance)
        WriteGraphInputs(out, component.Instance->Inputs);
    else if (!component.UnreadGraphInputs.empty())
    {
        YAML::Node kept = YAML::Load(component.UnreadGraphInputs);
        kept.SetStyle(YAML::EmitterStyle::Block); // as a map written from an instance
        out << YAML::Key << "GraphInputs" << YAML::Value << kept;
    }
    out << YAML::EndMap;
}

template <typename C>
void ReadGraphInputsInto(YAML::Node block, C& component, const GraphMessages& messages)
{
    YAML::Node map = block["GraphInputs"];
    if (!map.IsDefined())
        return;
    if (component.Instance) {
        ReadGraphInputs(map, component.Instance->Inputs, messages);
    } else {
        YAML::Emitter text;
        text << map;
        component.UnreadGraphInputs = text.c_str();
    }
}

template <typename T>
Ref<T> GetPrototypeAsset(AssetHandle handle)
{
    if (handle == 0)
        return nullptr;
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset || asset->GetAssetType() != T::GetStaticType())
        return nullptr;
    Ref<T> graph = asset.As<T>();
    return graph->Prototype ? graph : nullptr;
}

} // namespace

Ref<AnimationGraphAsset> GetAnimationGraphPrototype(AssetHandle handle)
{
    return GetPrototypeAsset<AnimationGraphAsset>(handle);
}

Ref<MotionGraphAsset> GetMotionGraphPrototype(AssetHandle handle) { return GetPrototypeAsset<MotionGraphAsset>(handle); }

void WriteAnimation(YAML::Emitter& out, Entity entity, Scene&)
{
    const AnimationComponent& animation = entity.GetComponent<AnimationComponent>();
    WriteGraphBlock(out, animation, "AnimationGraph", animation.AnimationGraph);
}

// The instance is made on the mesh the prototype was compiled for; the document reader remakes it for the
// entity's own mesh once the whole hierarchy exists.
void ReadAnimation(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    AnimationComponent& animation = entity.AddComponent<AnimationComponent>();
    animation.AnimationGraph =
        AssetManager::GetValidatedHandle(AssetType::AnimationGraph, block["AnimationGraph"].as<UUID>(UUID(0)));
    if (Ref<AnimationGraphAsset> graph = GetAnimationGraphPrototype(animation.AnimationGraph))
        animation.Instance = CreateAnimationGraphInstance(*graph, graph->Mesh);
    ReadGraphInputsInto(block, animation, AnimationMessages);
}

void WriteRobotController(YAML::Emitter& out, Entity entity, Scene&)
{
    const RobotControllerComponent& controller = entity.GetComponent<RobotControllerComponent>();
    WriteGraphBlock(out, controller, "MotionGraph", controller.MotionGraph);
}

// Read after the MuJoCo instances exist: the motion graph drives the model of the instance serving the entity.
void ReadRobotController(YAML::Node block, YAML::Node, Entity entity, Scene& scene)
{
    RobotControllerComponent& controller = entity.AddComponent<RobotControllerComponent>();
    controller.MotionGraph =
        AssetManager::GetValidatedHandle(AssetType::MotionGraph, block["MotionGraph"].as<UUID>(UUID(0)));
    if (Ref<MotionGraphAsset> graph = GetMotionGraphPrototype(controller.MotionGraph)) {
        if (Ref<MujocoSceneInstance> mujoco = scene.GetMujocoSceneInstance(entity))
            controller.Instance = CreateMotionGraphInstance(*graph, mujoco->SceneAssetHandle, controller.Instance);
    }
    ReadGraphInputsInto(block, controller, RobotMessages);
}

void PutGraphsInStartPose(Scene& scene)
{
    const StepContext zeroStep;
    scene.GetAllEntitiesWith<AnimationComponent>().Each([](EntityHandle, AnimationComponent& animation) {
        if (animation.Instance)
            animation.Instance->Initialize();
    });
    scene.UpdateAnimation(zeroStep, false, nullptr);
    scene.GetAllEntitiesWith<RobotControllerComponent>().Each([](EntityHandle, RobotControllerComponent& controller) {
        if (controller.Instance)
            controller.Instance->Initialize();
    });
    scene.UpdateRobotControllers(zeroStep, false, nullptr);
}

void RebuildGraphInstances(Scene& scene)
{
    std::vector<Entity> animated;
    scene.GetAllEntitiesWith<AnimationComponent>().Each([&](EntityHandle handle) { animated.emplace_back(handle, &scene); });
    for (Entity entity : animated) {
        if (!entity.GetComponent<AnimationComponent>().Instance)
            continue;
        const AssetHandle mesh = scene.GetAnimatedMeshHandle(entity);
        AnimationComponent& animation = entity.GetComponent<AnimationComponent>();
        if (mesh != 0 && mesh != animation.Instance->GetMeshHandle()) {
            if (Ref<AnimationGraphAsset> graph = GetAnimationGraphPrototype(animation.AnimationGraph))
                animation.Instance = CreateAnimationGraphInstance(*graph, mesh);
        }
        Entity top = entity;
        while (top.GetParent().IsValid())
            top = top.GetParent();
        std::vector<UUID> bones = scene.FindBoneEntityIds(entity, top, animation.Instance->GetSkeleton());
        const glm::mat3 rootTransform = scene.GetBonesRootRotationScale(entity, bones);
        AnimationComponent& rebuilt = entity.GetComponent<AnimationComponent>();
        rebuilt.BoneEntityIds = std::move(bones);
        rebuilt.RootTransform = rootTransform;
    }

    std::vector<Entity> controlled;
    scene.GetAllEntitiesWith<RobotControllerComponent>().Each([&](EntityHandle handle) { controlled.emplace_back(handle, &scene); });
    for (Entity entity : controlled) {
        if (!entity.GetComponent<RobotControllerComponent>().Instance)
            continue;
        Ref<MujocoSceneInstance> mujoco = scene.GetMujocoSceneInstance(entity);
        RobotControllerComponent& controller = entity.GetComponent<RobotControllerComponent>();
        if (!mujoco || mujoco->SceneAssetHandle == controller.Instance->GetModelHandle())
            continue;
        if (Ref<MotionGraphAsset> graph = GetMotionGraphPrototype(controller.MotionGraph))
            controller.Instance = CreateMotionGraphInstance(*graph, mujoco->SceneAssetHandle, controller.Instance);
    }
}

} // namespace Tovin::ComponentKeys
