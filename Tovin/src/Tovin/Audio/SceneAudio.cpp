/*
 * Carries the transforms, velocities and multipliers of a running scene from its components to the
 * audio engine. OnRuntimePlaying sends everything once and fills the position caches in the
 * components; Update then compares against those caches and sends positions only for what has
 * moved. Both pick an active listener first and fall back to the main camera. Finished objects
 * come back the other way, through a static queue of IDs that Update drains before it gathers the
 * sources.
 */
#include "Tovin/Audio/SceneAudio.h"

#include <array>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Physics/PhysicsBody.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

// Builds the position from the world translation and the rotated +Y and -Z axes. The rotation is
// normalised first so that the axes keep length one; a zero quaternion cannot be divided by its
// length and becomes the identity, which leaves the axes at (0, 1, 0) and (0, 0, -1).
JPL::Position PositionOf(Scene& scene, Entity entity)
{
    const TransformComponent world = scene.GetWorldSpaceTransform(entity);
    const float length = glm::length(world.Rotation);
    const glm::quat rotation = length > 0.0f ? world.Rotation / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return { world.Translation, rotation * glm::vec3(0.0f, 1.0f, 0.0f), rotation * glm::vec3(0.0f, 0.0f, -1.0f) };
}

// Only a dynamic body reports its velocity; without a physics scene, without a body or with
// another kind of body the result is zero.
glm::vec3 VelocityOf(const PhysicsScene* physics, UUID entity)
{
    if (!physics)
        return glm::vec3(0.0f);
    Ref<PhysicsBody> body = physics->GetEntityBodyByID(entity);
    return body && body->IsDynamic() ? body->GetLinearVelocity() : glm::vec3(0.0f);
}

void SubmitListener(Entity entity, AudioListenerComponent& listener, const JPL::Position& position,
                    const PhysicsScene* physics, bool withVelocity)
{
    // The cache is written together with the send, so that the next Update sees this position as
    // already known.
    listener.ListenerPosition = position;
    MiniAudioEngine::UpdateListenerPosition(position);
    MiniAudioEngine::UpdateListenerConeAttenuation(listener.ConeInnerAngleInRadians, listener.ConeOuterAngleInRadians,
                                                   listener.ConeOuterGain);
    if (!withVelocity || !physics)
        return;
    Ref<PhysicsBody> body = physics->GetEntityBodyByID(entity.GetUUID());
    if (body && body->IsDynamic())
        MiniAudioEngine::UpdateListenerVelocity(body->GetLinearVelocity());
}

// Moves the contents out of both vectors, so the caller must not read them afterwards. An empty
// list is not submitted.
void Submit(std::vector<SoundSourcePositionUpdate>& positions, std::vector<SoundSourceParametersUpdate>& parameters)
{
    if (!positions.empty())
        MiniAudioEngine::SubmitSourcePositionalData(std::move(positions));
    if (!parameters.empty())
        MiniAudioEngine::SubmitSourceParametersData(std::move(parameters));
}

} // namespace

void SceneAudio::OnRuntimePlaying(Scene& scene)
{
    Registry& registry = scene.GetRegistry();
    // Read before the camera is given a listener, because adding one would hide that the scene had
    // none of its own.
    const bool noListeners = registry.View<AudioListenerComponent>().SizeHint() == 0;
    Entity camera = scene.GetMainCameraEntity();
    if (camera.IsValid() && !camera.HasComponent<AudioListenerComponent>())
        camera.AddComponent<AudioListenerComponent>();

    Entity chosen = noListeners ? camera : Entity();
    if (!noListeners) {
        registry.View<AudioListenerComponent>().Each([&](EntityHandle handle, AudioListenerComponent& listener) {
            // The walk has no early exit, so this test keeps the first active listener and passes
            // over the later ones.
            if (!chosen.IsValid() && listener.Active)
                chosen = Entity(handle, &scene);
        });
        if (!chosen.IsValid())
            chosen = camera;
    }
    // Whatever was chosen has a listener component by now: it came from the view or is the camera,
    // which was given one above. Without a valid camera there may be no choice, and nothing is
    // sent.
    if (chosen.IsValid()) {
        AudioListenerComponent& listener = chosen.GetComponent<AudioListenerComponent>();
        SubmitListener(chosen, listener, PositionOf(scene, chosen), nullptr, false);
    }

    std::vector<SoundSourcePositionUpdate> positions;
    std::vector<SoundSourceParametersUpdate> parameters;
    registry.View<AudioComponent>().Each([&](EntityHandle handle, AudioComponent& audio) {
        Entity entity(handle, &scene);
        // Filling the cache here means that the first Update sends a position only for an entity
        // that has moved since the start.
        audio.SourcePosition = PositionOf(scene, entity);
        const UUID id = entity.GetUUID();
        parameters.push_back({ id, audio.VolumeMultiplier, audio.PitchMultiplier });
        positions.push_back({ id, audio.SourcePosition, glm::vec3(0.0f) });
    });
    Submit(positions, parameters);
    // Comes after the submit, so the sources' positions and multipliers are handed over before any
    // sound is asked to play.
    MiniAudioEngine::PlayOnAwakeEntities();
}

void SceneAudio::Update(Timestep, Scene* scene)
{
    if (!scene)
        return;
    // The Ref is held for the whole update because the code below uses only the raw pointer.
    Ref<PhysicsScene> physicsScene = scene->GetPhysicsScene();
    const PhysicsScene* physics = physicsScene.Raw();
    Registry& registry = scene->GetRegistry();

    bool anyActive = false;
    bool submitted = false;
    registry.View<AudioListenerComponent>().Each([&](EntityHandle handle, AudioListenerComponent& listener) {
        // At most one listener is sent per update. An active one that has not moved still sets
        // anyActive, which rules out the camera fallback, and the walk goes on to the next.
        if (submitted || !listener.Active)
            return;
        anyActive = true;
        Entity entity(handle, scene);
        const JPL::Position position = PositionOf(*scene, entity);
        if (position == listener.ListenerPosition)
            return;
        SubmitListener(entity, listener, position, physics, true);
        submitted = true;
    });
    if (!anyActive) {
        Entity camera = scene->GetMainCameraEntity();
        if (camera.IsValid()) {
            const bool added = !camera.HasComponent<AudioListenerComponent>();
            if (added)
                camera.AddComponent<AudioListenerComponent>();
            AudioListenerComponent& listener = camera.GetComponent<AudioListenerComponent>();
            const JPL::Position position = PositionOf(*scene, camera);
            // PositionOf returns axes of length one, so a zero cache cannot match it. For a
            // listener added just now, added and moved are therefore both true.
            const bool moved = !(position == listener.ListenerPosition);
            // A listener added now still holds a zero cache: it is sent on the next update.
            if (added != moved)
                SubmitListener(camera, listener, position, physics, true);
        }
    }

    // Kept outside the view walks, since destroying entities during a walk would change the
    // storage being iterated, and placed before the gathering.
    DestroyFinishedAudioEntities(*scene);

    std::vector<SoundSourcePositionUpdate> positions;
    std::vector<SoundSourceParametersUpdate> parameters;
    registry.View<AudioComponent>().Each([&](EntityHandle handle, AudioComponent& audio) {
        Entity entity(handle, scene);
        const UUID id = entity.GetUUID();
        parameters.push_back({ id, audio.VolumeMultiplier, audio.PitchMultiplier });
        const JPL::Position position = PositionOf(*scene, entity);
        // Leaves this entity's position out, while its multipliers are already queued. With three
        // audio entities of which one moved, three parameter records and one position go out.
        if (position == audio.SourcePosition)
            return;
        audio.SourcePosition = position;
        positions.push_back({ id, position, VelocityOf(physics, id) });
    });
    Submit(positions, parameters);
}

void SceneAudio::OnRuntimeStop() { MiniAudioEngine::SetSceneContext(nullptr); }

bool SceneAudio::SubmitEntitySourceData(Scene* scene, UUID id)
{
    if (!scene)
        return false;
    Entity entity = scene->TryGetEntityWithUUID(id);
    AudioComponent* audio = entity.IsValid() ? entity.TryGetComponent<AudioComponent>() : nullptr;
    if (!audio)
        return false;
    // Sends without comparing with the cache, then leaves the cache current so that the next
    // Update does not repeat an unchanged position.
    audio->SourcePosition = PositionOf(*scene, entity);
    Ref<PhysicsScene> physics = scene->GetPhysicsScene();
    MiniAudioEngine::SubmitSourcePositionalData({ { id, audio->SourcePosition, VelocityOf(physics.Raw(), id) } });
    MiniAudioEngine::SubmitSourceParametersData({ { id, audio->VolumeMultiplier, audio->PitchMultiplier } });
    return true;
}

void SceneAudio::DestroyFinishedAudioEntities(Scene& scene)
{
    std::array<uint64_t, 64> batch; // plain IDs: a UUID array would draw 64 random numbers
    // Drains until the queue gives nothing: 150 waiting IDs can come as 64, 64 and 22, and a count
    // of 0 ends the loop. The inner loop must stop at count, as the rest of the batch is stale.
    while (const size_t count = GetFinishedObjectQueue().try_dequeue_bulk(batch.begin(), batch.size())) {
        for (size_t i = 0; i < count; ++i) {
            Entity entity = scene.TryGetEntityWithUUID(batch[i]);
            // An ID may outlive its entity or the component, so both are looked up again; an ID
            // that fails a check is simply dropped.
            const AudioComponent* audio = entity.IsValid() ? entity.TryGetComponent<AudioComponent>() : nullptr;
            if (audio && audio->AutoDestroy)
                scene.DestroyEntityByUUID(batch[i], false, true);
        }
    }
}

AudioComponent& SceneAudio::GetAudioComponent(Entity entity) { return entity.GetComponent<AudioComponent>(); }

moodycamel::ConcurrentQueue<UUID>& SceneAudio::GetFinishedObjectQueue()
{
    // Built on first use and shared by all scenes. The 1024 is the initial capacity, not a limit,
    // because enqueue allocates more when needed.
    static moodycamel::ConcurrentQueue<UUID> queue(1024);
    return queue;
}

} // namespace Tovin
