#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "Tovin/Audio/EventRegistry.h"
#include "Tovin/Core/UUID.h"

namespace Tovin {

// The audio operations scripts call: each checks its arguments, reports misuse and forwards to the audio
// engine, which does the work on the audio thread. The results are the engine's immediate answers. Main
// thread; no state of their own.
class AudioPlayback {
public:
    // 0, with "Audio command with ID {id} does not exist!", for a command the registry lacks.
    static Audio::EventID PostEvent(Audio::CommandID command, UUID object);
    // Entity 0 is refused before the registry is asked.
    static Audio::EventID PostEventFromAudioComponent(Audio::CommandID command, UUID entity);
    // Posts the command on a new "Ambient Sound" entity (AutoDestroy) at the transform (Euler angles in
    // radians); 0 without a message for an unknown command, 0 with an error without a running scene.
    static Audio::EventID PostEventAtLocation(Audio::CommandID command, const glm::vec3& location,
                                              const glm::vec3& rotation, const glm::vec3& scale);

    static bool Play(UUID entity);
    static bool IsPlaying(UUID entity);
    static bool Pause(UUID entity);
    static bool Resume(UUID entity);
    static bool Stop(UUID entity);
    static bool PauseEvent(Audio::EventID event);
    static bool ResumeEvent(Audio::EventID event);
    static bool StopEvent(Audio::EventID event);

    // Entity 0 is refused with "Invalid Entity ID 0!" and nothing is posted.
    static void SetParameterBoolForEntity(Audio::CommandID parameter, UUID entity, bool value);
    static void SetParameterFloatForEntity(Audio::CommandID parameter, UUID entity, float value);
    static void SetParameterIntForEntity(Audio::CommandID parameter, UUID entity, int32_t value);
    static void SetLowPassFilterValueForEntity(UUID entity, float value);

    // Post a job that loads or releases the sounds the command plays.
    static void PreloadEventSources(Audio::CommandID command);
    static void UnloadEventSources(Audio::CommandID command);
};

} // namespace Tovin
