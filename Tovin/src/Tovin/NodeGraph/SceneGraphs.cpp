#include <algorithm>
#include <cmath>
#include <limits>

#include "Tovin/Core/Log.h"
#include "Tovin/Math/Math.h"
#include "Tovin/NodeGraph/SceneGraphHooks.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneTaskRows.h"

namespace Tovin {

namespace {

SceneGraphHooks::ScriptSide s_ScriptSide;

bool HasLiveScript(Entity entity) { return s_ScriptSide.HasLiveScript(entity); }

void DrainInto(GraphEventQueue& events, Entity entity, const Scene::GraphEventSink* sink)
{
    if (!sink || !*sink) {
        events.Clear();
        return;
    }
    events.Drain([&](const GraphEvent& event) { (*sink)(entity, event); });
}

bool IsIdentity(const glm::quat& rotation)
{
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    return std::abs(rotation.w - 1.0f) <= epsilon && std::abs(rotation.x) <= epsilon &&
           std::abs(rotation.y) <= epsilon && std::abs(rotation.z) <= epsilon;
}

} // namespace

void Scene::OnAnimationGraphEvent(Entity entity, const GraphEvent& event) { s_ScriptSide.AnimationEvent(entity, event); }

void Scene::OnRobotControllerEvent(Entity entity, const GraphEvent& event)
{
    s_ScriptSide.RobotControllerEvent(entity, event);
}

void SceneGraphHooks::SetScriptSide(const ScriptSide& side) { s_ScriptSide = side; }

const SceneGraphHooks::ScriptSide& SceneGraphHooks::GetScriptSide() { return s_ScriptSide; }

namespace {

void UpdateAnimationTask(Scene& scene, const StepContext& context) { scene.UpdateAnimation(context, true, nullptr); }

} // namespace

void SceneGraphHooks::Install()
{
    SceneTaskRows::Add({"UpdateAnimation", SettingsBlock<&SceneSettings::UpdateAnimationSettings>,
                        SceneTaskRows::BlockPhase, 0, RunSceneFunction<UpdateAnimationTask>});
}

void Scene::UpdateAnimation(const StepContext& context, bool runtime, const GraphEventSink* sink)
{
    if (!m_ShouldSimulate)
        return;
    Pool<AnimationComponent>* animations = m_Registry.FindStorage<AnimationComponent>();
    if (!animations)
        return;
    const Timestep ts(float(double(context.StepNanoseconds) * 1e-9));
    for (size_t i = animations->Size(); i > 0; i = std::min(i - 1, animations->Size())) {
        Entity entity(animations->At(i - 1), this);
        const AnimationComponent& component = animations->RecordAt(i - 1);
        Ref<AnimationGraph::AnimationGraph> graph = component.Instance;
        if (!graph || component.BoneEntityIds.empty())
            continue;
        // No script runs before the root motion, so the bone list is read in place.
        const std::vector<UUID>& bones = component.BoneEntityIds;
        const glm::mat3 rootTransform = component.RootTransform;

        graph->Update(ts);
        const AnimationGraph::Pose& pose = graph->GetPose();
        for (size_t bone = 0; bone < bones.size() && bone < pose.Bones.size(); bone++) {
            auto it = m_EntityIDMap.find(bones[bone]);
            if (it == m_EntityIDMap.end() || !it->second.IsValid())
                continue;
            TransformComponent& transform = it->second.GetComponent<TransformComponent>();
            const BoneTransform& source = pose.Bones[bone];
            transform.Translation = source.Translation;
            transform.SetRotation(source.Rotation);
            transform.Scale = glm::vec3(source.Scale);
        }

        if (runtime) {
            const glm::vec3 displacement = rootTransform * pose.RootMotionTranslation;
            const glm::quat turn = pose.RootMotionRotation;
            Ref<CharacterController> controller;
            if (entity.HasComponent<CharacterControllerComponent>()) {
                if (Ref<PhysicsScene> physics = GetPhysicsScene())
                    controller = physics->GetCharacterControllerByID(entity.GetUUID());
            }
            if (controller) {
                controller->Move(displacement);
                controller->Rotate(turn);
            } else if (!m_ShouldSimulate || !entity.HasComponent<RigidBodyComponent>()) {
                TransformComponent& transform = entity.GetComponent<TransformComponent>();
                transform.Translation += displacement;
                if (!IsIdentity(turn))
                    transform.SetRotation(transform.Rotation * turn);
            }
            if (HasLiveScript(entity))
                graph->GetEvents().Drain([&](const GraphEvent& event) { OnAnimationGraphEvent(entity, event); });
        }
        DrainInto(graph->GetEvents(), entity, sink);
    }
}

} // namespace Tovin
