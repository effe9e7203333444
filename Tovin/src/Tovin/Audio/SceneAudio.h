#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include "Tovin/Core/Timestep.h"
#include "Tovin/Core/UUID.h"

namespace Tovin {

class Entity;
class Scene;
struct AudioComponent;

// The running scene's audio: chooses the listener, sends the audio entities' transforms and multipliers
// to the engine, plays the PlayOnAwake ones at start and destroys the AutoDestroy ones that have finished.
// Main thread; the components' position caches are its only state besides the finished-object queue.
class SceneAudio {
public:
    // After the scene became the engine's scene context.
    static void OnRuntimePlaying(Scene& scene);
    // The scene's per-frame audio task; the timestep is not used.
    static void Update(Timestep ts, Scene* scene);
    // Clears the engine's scene context, which stops the scene's sounds.
    static void OnRuntimeStop();
    // Sends the entity's transform and multipliers at once; false when the scene has no such entity or it
    // has no AudioComponent (also without a scene).
    static bool SubmitEntitySourceData(Scene* scene, UUID entity);
    static void DestroyFinishedAudioEntities(Scene& scene);
    // Fatal when the entity has none.
    static AudioComponent& GetAudioComponent(Entity entity);
    // The audio objects with nothing left to play: the audio thread enqueues, this pass dequeues.
    static moodycamel::ConcurrentQueue<UUID>& GetFinishedObjectQueue();
};

} // namespace Tovin
