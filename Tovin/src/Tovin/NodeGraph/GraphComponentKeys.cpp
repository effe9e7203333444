#include "Tovin/NodeGraph/GraphComponentKeys.h"

#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/NodeGraph/GraphInputsYAML.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

namespace {

constexpr GraphInputsYAML::Messages AnimationMessages = {
    "Input with id {0} was not found in animation graph, while deserializing animation component.",
    "Input with id {0}: {1} while derializing animation component."};

std::vector<std::pair<uint32_t, GraphValue::ValueView>> InputsOf(GraphInputTable& table)
{
    std::vector<std::pair<uint32_t, GraphValue::ValueView>> inputs;
    for (const auto& [id, value] : table.GetEntries())
        inputs.emplace_back(id, value.GetView());
    return inputs;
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
    out << YAML::BeginMap << YAML::Key << "AnimationGraph" << YAML::Value << animation.AnimationGraph;
    if (animation.Instance)
        GraphInputsYAML::Write(out, InputsOf(animation.Instance->Inputs));
    else if (!animation.UnreadGraphInputs.empty())
        GraphInputsYAML::WriteUnread(out, animation.UnreadGraphInputs);
    out << YAML::EndMap;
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
    YAML::Node map = block["GraphInputs"];
    if (!map.IsDefined())
        return;
    if (!animation.Instance) {
        animation.UnreadGraphInputs = GraphInputsYAML::KeepUnread(map);
        return;
    }
    GraphInputTable& inputs = animation.Instance->Inputs;
    GraphInputsYAML::Read(
        map,
        [&](uint32_t id) -> std::optional<GraphValue::ValueView> {
            if (GraphValue::Value* value = inputs.Find(id))
                return value->GetView();
            return std::nullopt;
        },
        AnimationMessages);
}

void PutGraphsInStartPose(Scene& scene)
{
    const StepContext zeroStep;
    scene.GetAllEntitiesWith<AnimationComponent>().Each([](EntityHandle, AnimationComponent& animation) {
        if (animation.Instance)
            animation.Instance->Initialize();
    });
    scene.UpdateAnimation(zeroStep, false, nullptr);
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
}

} // namespace Tovin::ComponentKeys

namespace Tovin {

namespace {

void CopyAnimationGraphInputs(Scene& scene, Entity entity, Entity source)
{
    if (entity.HasComponent<AnimationComponent>())
        scene.CopyAnimationGraphInputs(entity, source);
}

} // namespace

void GraphComponentKeys::Install()
{
    using namespace ComponentKeys;
    AddBlockRows({{100, "AnimationComponent", HasBlock<AnimationComponent>, WriteAnimation, ReadAnimation}});
    SceneHooks::AddSceneWriting(PutGraphsInStartPose);
    SceneHooks::AddSceneFileRead(RebuildGraphInstances);
    SceneHooks::AddPrefabCopy(CopyAnimationGraphInputs);
}

} // namespace Tovin
