#include <algorithm>
#include <cmath>
#include <limits>

#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/AnimationGraph/AnimationGraphHooks.h"
#include "Tovin/NodeGraph/SceneGraphHooks.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Renderer/SceneBones.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneTaskRows.h"

namespace Tovin {

namespace {

bool IsIdentity(const glm::quat& rotation)
{
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    return std::abs(rotation.w - 1.0f) <= epsilon && std::abs(rotation.x) <= epsilon &&
           std::abs(rotation.y) <= epsilon && std::abs(rotation.z) <= epsilon;
}

bool HasLiveScript(Entity entity)
{
    const SceneGraphHooks::ScriptSide& side = SceneGraphHooks::GetScriptSide();
    return side.HasLiveScript && side.HasLiveScript(entity);
}

// A character controller takes the root motion as a move and a turn; an entity without one (and without a
// simulated rigid body) moves itself.
void ApplyRootMotion(Scene& scene, Entity entity, const glm::vec3& displacement, const glm::quat& turn)
{
    Ref<CharacterController> controller;
    if (entity.HasComponent<CharacterControllerComponent>()) {
        if (Ref<PhysicsScene> physics = scene.GetPhysicsScene())
            controller = physics->GetCharacterControllerByID(entity.GetUUID());
    }
    if (controller) {
        controller->Move(displacement);
        controller->Rotate(turn);
    } else if (!scene.ShouldSimulate() || !entity.HasComponent<RigidBodyComponent>()) {
        TransformComponent& transform = entity.GetComponent<TransformComponent>();
        transform.Translation += displacement;
        if (!IsIdentity(turn))
            transform.SetRotation(transform.Rotation * turn);
    }
}

void UpdateAnimationTask(Scene& scene, const StepContext& context) { scene.UpdateAnimation(context, true, nullptr); }

const Skeleton* AnimationSkeleton(const AnimationComponent& animation)
{
    return animation.Instance ? animation.Instance->GetSkeleton() : nullptr;
}

} // namespace

void AnimationGraphHooks::Install()
{
    SceneBones::SetAnimationSkeleton(AnimationSkeleton);
    SceneTaskRows::Add({"UpdateAnimation", SettingsBlock<&SceneSettings::UpdateAnimationSettings>,
                        SceneTaskRows::BlockPhase, 0, RunSceneFunction<UpdateAnimationTask>});
}

// Scripts called from the event drain may add or remove animated entities: the pool is walked by index from
// the end and re-read at every step, and the graph is held by Ref, not through the component. Bone entity k
// takes pose slot k + 1 (slot 0 is the root motion).
void Scene::UpdateAnimation(const StepContext& context, bool runtime, const GraphEventSink* sink)
{
    if (!m_ShouldSimulate)
        return;
    Pool<AnimationComponent>* animations = m_Registry.FindStorage<AnimationComponent>();
    if (!animations)
        return;
    const float timestep = float(double(context.StepNanoseconds) * 1e-9);
    for (size_t i = animations->Size(); i > 0; i = std::min(i - 1, animations->Size())) {
        Entity entity(animations->At(i - 1), this);
        const AnimationComponent& component = animations->RecordAt(i - 1);
        Ref<AnimationGraph::AnimationGraph> graph = component.Instance;
        if (!graph || component.BoneEntityIds.empty())
            continue;
        // No script runs before the root motion, so the bone list is read in place.
        const std::vector<UUID>& bones = component.BoneEntityIds;
        const glm::mat3 rootTransform = component.RootTransform;

        graph->Process(timestep);
        if (const Pose* pose = graph->GetPose()) {
            const BoneTransform* slots = pose->GetBoneTransforms();
            for (size_t bone = 0; bone < bones.size() && bone + 1 < pose->NumBones; bone++) {
                auto it = m_EntityIDMap.find(bones[bone]);
                if (it == m_EntityIDMap.end() || !it->second.IsValid())
                    continue;
                TransformComponent& transform = it->second.GetComponent<TransformComponent>();
                const BoneTransform& source = slots[bone + 1];
                transform.Translation = source.Translation;
                transform.SetRotation(source.Rotation);
                transform.Scale = glm::vec3(source.Scale);
            }
            if (runtime)
                ApplyRootMotion(*this, entity, rootTransform * pose->RootMotion.Translation, pose->RootMotion.Rotation);
        }

        if (runtime && HasLiveScript(entity))
            graph->HandleOutgoingEvents([&](const GraphEvent& event) { OnAnimationGraphEvent(entity, event); });
        if (sink && *sink)
            graph->HandleOutgoingEvents([&](const GraphEvent& event) { (*sink)(entity, event); });
        else
            graph->HandleOutgoingEvents(nullptr, nullptr);
    }
}

} // namespace Tovin
