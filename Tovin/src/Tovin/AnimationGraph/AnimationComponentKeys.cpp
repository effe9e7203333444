/*
 * Saves, loads and copies the animation component of a scene's entities. Install registers the
 * block's writer and reader and three scene hooks: one before a write, one after a file is read
 * and one for prefab copies. Reading makes a provisional graph instance for each block, and the
 * hook after the read fits it to the entity's mesh and bones. Input values are written from the
 * instance when there is one, otherwise from the YAML kept at load.
 */
#include "Tovin/AnimationGraph/AnimationComponentKeys.h"

#include "Tovin/NodeGraph/GraphComponentKeys.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/Serialization/ComponentKeys.h"

#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/NodeGraph/GraphInputsYAML.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

namespace {

constexpr GraphInputsYAML::Messages AnimationMessages = {
    "Input with id {0} was not found in animation graph, while deserializing animation component.",
    "Input with id {0}: {1} while derializing animation component."};

void WriteAnimation(YAML::Emitter& out, Entity entity, Scene&)
{
    const AnimationComponent& animation = entity.GetComponent<AnimationComponent>();
    out << YAML::BeginMap << YAML::Key << "AnimationGraph" << YAML::Value << animation.AnimationGraph;
    // The instance comes first because it holds the current values; the kept YAML stands in only
    // while there is no instance.
    if (animation.Instance)
        GraphInputsYAML::Write(out, GraphInputsYAML::InputsOf(*animation.Instance.Raw()));
    else if (!animation.UnreadGraphInputs.empty())
        GraphInputsYAML::WriteUnread(out, animation.UnreadGraphInputs);
    out << YAML::EndMap;
}

// The instance is made on the mesh the prototype was compiled for; the document reader remakes it for the
// entity's own mesh once the whole hierarchy exists.
void ReadAnimation(YAML::Node block, YAML::Node, Entity entity, Scene&)
{
    AnimationComponent& animation = entity.AddComponent<AnimationComponent>();
    // A missing or unreadable key falls back to handle 0 instead of throwing.
    animation.AnimationGraph =
        AssetManager::GetValidatedHandle(AssetType::AnimationGraph, block["AnimationGraph"].as<UUID>(UUID(0)));
    if (Ref<AnimationGraphAsset> graph = GetAnimationGraphPrototype(animation.AnimationGraph))
        animation.Instance = graph->CreateInstance(graph->Mesh, nullptr);
    YAML::Node map = block["GraphInputs"];
    if (!map.IsDefined())
        return;
    Ref<AnimationGraph::AnimationGraph> instance = animation.Instance;
    if (!instance) {
        // Without an instance there are no inputs to match the ids against. The map is kept so
        // that WriteAnimation can put it back, and saving a scene whose graph is not available
        // does not lose its inputs.
        animation.UnreadGraphInputs = GraphInputsYAML::KeepUnread(map);
        return;
    }
    GraphInputsYAML::ReadInto(map, *instance, AnimationMessages);
}

void PutAnimationGraphsInStartPose(Scene& scene)
{
    // The restart acts on the scene passed in, not on a copy, and must come before the update
    // below, which works from the restarted graphs.
    scene.GetAllEntitiesWith<AnimationComponent>().Each([](EntityHandle, AnimationComponent& animation) {
        if (animation.Instance)
            animation.Instance->Initialize(nullptr);
    });
    scene.UpdateAnimation(StepContext(), false, nullptr);
}

// A graph remade for the entity's mesh keeps the inputs of the one it replaces.
void RebuildAnimationGraphInstances(Scene& scene)
{
    // The entities are collected first, so the rebuilding below does not run inside the iteration
    // over their components.
    std::vector<Entity> animated;
    scene.GetAllEntitiesWith<AnimationComponent>().Each([&](EntityHandle handle) { animated.emplace_back(handle, &scene); });
    for (Entity entity : animated) {
        if (!entity.GetComponent<AnimationComponent>().Instance)
            continue;
        const AssetHandle mesh = scene.GetAnimatedMeshHandle(entity);
        // Fetched after the call into the scene, and fetched again as "rebuilt" further down, so
        // no component reference is held across the scene's lookups.
        AnimationComponent& animation = entity.GetComponent<AnimationComponent>();
        Ref<AnimationGraph::AnimationGraph> instance = animation.Instance;
        // With an instance on mesh 7, an entity mesh of 9 makes a new instance; 7 or 0 leaves the
        // present one in place.
        if (mesh != 0 && mesh != instance->GetMeshHandle()) {
            // The old instance is passed along so that its inputs carry over. When there is no
            // prototype, the local still holds the old instance, which is stored back unchanged.
            if (Ref<AnimationGraphAsset> graph = GetAnimationGraphPrototype(animation.AnimationGraph))
                instance = graph->CreateInstance(mesh, instance);
            animation.Instance = instance;
        }
        // Only CreateInstance can have made this null, as entities without an instance were
        // skipped above.
        if (!instance)
            continue;
        // Climbs to the ancestor without a parent, which is the entity itself when it has none.
        // This relies on the parent links being complete, so it cannot be done while single blocks
        // are read.
        Entity top = entity;
        while (top.GetParent().IsValid())
            top = top.GetParent();
        std::vector<UUID> bones = scene.FindBoneEntityIds(entity, top, instance->GetSkeleton());
        // Has to be computed before the bone list is moved into the component, which leaves the
        // local one unusable.
        const glm::mat3 rootTransform = scene.GetBonesRootRotationScale(entity, bones);
        AnimationComponent& rebuilt = entity.GetComponent<AnimationComponent>();
        rebuilt.BoneEntityIds = std::move(bones);
        rebuilt.RootTransform = rootTransform;
    }
}

} // namespace

} // namespace Tovin::ComponentKeys

namespace Tovin {

// The copy remakes the destination's graph for its own mesh, then takes the source's inputs by the rule
// Initialize follows.
void Scene::CopyAnimationGraphInputs(Entity destination, Entity source)
{
    AnimationComponent& animation = destination.GetComponent<AnimationComponent>();
    if (!animation.Instance)
        return;
    Ref<AnimationGraph::AnimationGraph> to = animation.Instance;
    // No graph is passed to take inputs from, because they come from the source entity below.
    // Without a prototype the present instance stays and only receives the inputs.
    if (Ref<AnimationGraphAsset> graph = ComponentKeys::GetAnimationGraphPrototype(animation.AnimationGraph))
        to = graph->CreateInstance(to->GetMeshHandle(), nullptr);
    AnimationComponent& copied = destination.GetComponent<AnimationComponent>();
    copied.Instance = to;
    const AnimationComponent* from = source.TryGetComponent<AnimationComponent>();
    // The source may lack the component or an instance, and then the new graph is left as it was
    // made. When both sides share one instance there is nothing to copy.
    if (to && from && from->Instance && !(from->Instance == to))
        AnimationGraph::CopyGraphInputs(*from->Instance.Raw(), *to);
}

namespace {

void CopyAnimationGraphInputs(Scene& scene, Entity entity, Entity source)
{
    // The scene's method fetches the destination's component without checking for it, so the check
    // belongs here; the source is checked there.
    if (entity.HasComponent<AnimationComponent>())
        scene.CopyAnimationGraphInputs(entity, source);
}

} // namespace

void AnimationComponentKeys::Install()
{
    using namespace ComponentKeys;
    AddBlockRows({{100, "AnimationComponent", HasBlock<AnimationComponent>, WriteAnimation, ReadAnimation}});
    SceneHooks::AddSceneWriting(PutAnimationGraphsInStartPose);
    SceneHooks::AddSceneFileRead(RebuildAnimationGraphInstances);
    SceneHooks::AddPrefabCopy(CopyAnimationGraphInputs);
}

} // namespace Tovin
