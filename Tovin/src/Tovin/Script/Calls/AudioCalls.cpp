/*
 * Implements the audio functions that scripts call. Commands, parameters, events and entities
 * arrive as plain integers; command and parameter numbers are wrapped as CommandID, and the
 * request goes on to AudioPlayback or straight to MiniAudioEngine. Where a call needs a scene, an
 * entity, a pointer or a finite number, a ScriptCall checks it first, and a failed check ends the
 * call with 0 or without effect.
 */
#include "InternalCalls.g.h"
#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Tovin/Audio/AudioPlayback.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Core/Hash.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/InternalCallTypes.h"
#include "Tovin/Script/ScriptCall.h"

// The audio calls: triggers posted for entities, places and audio components, playing events, parameters
// and filters. Everything that sounds is posted to the audio thread by the engine; the calls return first.
// A command the registry lacks is no error: the posting calls give 0 and SetEvent changes nothing.
namespace Tovin::InternalCalls {

namespace {

// Asks for triggers only, so the id of another kind of command counts as missing.
bool TriggerExists(uint32_t command)
{
    return AudioCommandRegistry::DoesCommandExist(AudioCommandRegistry::Trigger, Audio::CommandID(command));
}

// The entity in the active scene, or false after the report.
bool InScene(ScriptCall& call, uint64_t entityID) { return call.Entity(entityID).IsValid(); }

// Applies a float value that reaches the mixer's filter and reverb state, where a NaN would stay.
template <typename Apply>
void IfFinite(std::string_view name, float value, Apply&& apply)
{
    // The ScriptCall is made here, so callers pass just the exported name. The action runs before
    // this function returns, which is why their lambdas may capture parameters by reference.
    ScriptCall call(name);
    if (call.Finite(value, "value"))
        apply();
}

} // namespace

uint32_t AudioCommandID_Constructor(Brenn::String name)
{
    ScriptCall call("AudioCommandID_Constructor");
    if (!call.NotNull(name, "name"))
        return 0;
    const std::string text(name);
    // An empty name gives 0 without a report, while a null one gives 0 after the check above.
    // Other names become their CRC32, the number the remaining calls take as a command.
    return text.empty() ? 0 : Hash::CRC32(text.c_str());
}

// No scene or entity is checked in this form; once the trigger is known to exist, the entity id is
// passed on as given.
uint32_t Audio_PostEvent(uint32_t command, uint64_t entity)
{
    if (!TriggerExists(command))
        return 0;
    return AudioPlayback::PostEvent(Audio::CommandID(command), entity);
}

uint32_t Audio_PostEventFromAC(uint32_t command, uint64_t entity)
{
    ScriptCall call("Audio_PostEventFromAC");
    // The scene is checked first, so without one the call ends before the command is looked up.
    if (!call.Scene() || !TriggerExists(command))
        return 0;
    return AudioPlayback::PostEventFromAudioComponent(Audio::CommandID(command), entity);
}

uint32_t Audio_PostEventAtLocation(uint32_t command, TransformRecord* location)
{
    ScriptCall call("Audio_PostEventAtLocation");
    // The command comes first: with an unknown one, a null location is not looked at and not
    // reported.
    if (!TriggerExists(command) || !call.NotNull(location, "location"))
        return 0;
    // One NaN or infinity among the nine numbers refuses the whole post. The three checks use the
    // same argument name, so it does not tell which vector was at fault.
    if (!call.Finite(location->Translation, "location") || !call.Finite(location->Rotation, "location")
        || !call.Finite(location->Scale, "location"))
        return 0;
    return AudioPlayback::PostEventAtLocation(Audio::CommandID(command), location->Translation, location->Rotation,
                                              location->Scale);
}

// The results of these three calls become 1 or 0, the form in which truth values go back to
// scripts.
int32_t Audio_StopEventID(uint32_t event) { return AudioPlayback::StopEvent(event) ? 1 : 0; }
int32_t Audio_PauseEventID(uint32_t event) { return AudioPlayback::PauseEvent(event) ? 1 : 0; }
int32_t Audio_ResumeEventID(uint32_t event) { return AudioPlayback::ResumeEvent(event) ? 1 : 0; }

// Neither source call looks the command up first; the id goes straight to AudioPlayback.
void Audio_PreloadEventSources(uint32_t command) { AudioPlayback::PreloadEventSources(Audio::CommandID(command)); }
void Audio_UnloadEventSources(uint32_t command) { AudioPlayback::UnloadEventSources(Audio::CommandID(command)); }

uint64_t Audio_CreateAudioEntity(uint32_t command, uint64_t, float volume, float pitch)
{
    ScriptCall call("Audio_CreateAudioEntity");
    Scene* scene = call.Scene();
    // These checks stand before CreateEntity, so a bad volume or pitch leaves no new entity in the
    // scene.
    if (!scene || !call.Finite(volume, "volume") || !call.Finite(pitch, "pitch"))
        return 0;
    // The entity is made before the command is looked up, and stays without a component for an unknown one.
    Entity entity = scene->CreateEntity("AudioEntity");
    const Audio::TriggerCommand* trigger = AudioCommandRegistry::GetTrigger(Audio::CommandID(command));
    if (!trigger)
        return 0;
    AudioComponent& audio = entity.AddComponent<AudioComponent>();
    // The command's id and its name are stored as a pair, as in AudioComponent_SetEvent; change
    // both together. Nothing is played by this call.
    audio.StartCommandID = command;
    audio.StartEvent = trigger->DebugName;
    audio.VolumeMultiplier = volume;
    audio.PitchMultiplier = pitch;
    // The returned UUID is what the AudioComponent calls below take as entityID.
    return uint64_t(entity.GetUUID());
}

void Audio_SetParameterFloat(uint32_t parameter, uint64_t object, float value)
{
    IfFinite("Audio_SetParameterFloat", value,
             [&] { MiniAudioEngine::SetParameterFloat(Audio::CommandID(parameter), object, value); });
}

void Audio_SetParameterInt(uint32_t parameter, uint64_t object, int32_t value)
{
    // Integers and bools have no NaN, so these forms skip the finite check and need no ScriptCall.
    MiniAudioEngine::SetParameterInt(Audio::CommandID(parameter), object, value);
}

void Audio_SetParameterBool(uint32_t parameter, uint64_t object, int32_t value)
{
    // Any non-zero number counts as true: 1, 2 and -1 all set the parameter to true.
    MiniAudioEngine::SetParameterBool(Audio::CommandID(parameter), object, value != 0);
}

// The ForAC forms name an entity and go through AudioPlayback, while the object and event forms
// call MiniAudioEngine directly.
void Audio_SetParameterFloatForAC(uint32_t parameter, uint64_t entity, float value)
{
    IfFinite("Audio_SetParameterFloatForAC", value,
             [&] { AudioPlayback::SetParameterFloatForEntity(Audio::CommandID(parameter), entity, value); });
}

void Audio_SetParameterIntForAC(uint32_t parameter, uint64_t entity, int32_t value)
{
    AudioPlayback::SetParameterIntForEntity(Audio::CommandID(parameter), entity, value);
}

void Audio_SetParameterBoolForAC(uint32_t parameter, uint64_t entity, int32_t value)
{
    AudioPlayback::SetParameterBoolForEntity(Audio::CommandID(parameter), entity, value != 0);
}

void Audio_SetParameterFloatForEvent(uint32_t parameter, uint32_t event, float value)
{
    // An event form addresses one playing event by the id that a posting call returned, not a
    // whole object or entity.
    IfFinite("Audio_SetParameterFloatForEvent", value,
             [&] { MiniAudioEngine::SetParameterFloatOnEvent(Audio::CommandID(parameter), event, value); });
}

void Audio_SetParameterIntForEvent(uint32_t parameter, uint32_t event, int32_t value)
{
    MiniAudioEngine::SetParameterIntOnEvent(Audio::CommandID(parameter), event, value);
}

void Audio_SetParameterBoolForEvent(uint32_t parameter, uint32_t event, int32_t value)
{
    MiniAudioEngine::SetParameterBoolOnEvent(Audio::CommandID(parameter), event, value != 0);
}

// The object and entity forms of the high-pass calls set the low-pass value, as their low-pass namesakes
// do; only the event form reaches the high-pass filter.
void Audio_SetLowPassFilterValue(uint64_t object, float value)
{
    IfFinite("Audio_SetLowPassFilterValue", value, [&] { MiniAudioEngine::SetLowPassFilterValueObj(object, value); });
}

void Audio_SetHighPassFilterValue(uint64_t object, float value)
{
    IfFinite("Audio_SetHighPassFilterValue", value, [&] { MiniAudioEngine::SetLowPassFilterValueObj(object, value); });
}

void Audio_SetLowPassFilterValue_Event(uint32_t event, float value)
{
    IfFinite("Audio_SetLowPassFilterValue_Event", value, [&] { MiniAudioEngine::SetLowPassFilterValue(event, value); });
}

void Audio_SetHighPassFilterValue_Event(uint32_t event, float value)
{
    IfFinite("Audio_SetHighPassFilterValue_Event", value,
             [&] { MiniAudioEngine::SetHighPassFilterValue(event, value); });
}

void Audio_SetLowPassFilterValue_AC(uint64_t entity, float value)
{
    IfFinite("Audio_SetLowPassFilterValue_AC", value,
             [&] { AudioPlayback::SetLowPassFilterValueForEntity(entity, value); });
}

void Audio_SetHighPassFilterValue_AC(uint64_t entity, float value)
{
    IfFinite("Audio_SetHighPassFilterValue_AC", value,
             [&] { AudioPlayback::SetLowPassFilterValueForEntity(entity, value); });
}

int32_t AudioComponent_IsPlaying(uint64_t entityID)
{
    ScriptCall call("AudioComponent_IsPlaying");
    // The conditional covers the whole && expression. An entity outside the scene is reported,
    // gives 0, and AudioPlayback is not asked.
    return InScene(call, entityID) && AudioPlayback::IsPlaying(entityID) ? 1 : 0;
}

// The engine reads the start command from the component, so an entity without one is reported here.
int32_t AudioComponent_Play(uint64_t entityID)
{
    ScriptCall call("AudioComponent_Play");
    return call.Component<AudioComponent>(entityID) && AudioPlayback::Play(entityID) ? 1 : 0;
}

int32_t AudioComponent_Stop(uint64_t entityID)
{
    ScriptCall call("AudioComponent_Stop");
    // Only the entity is required here and in Pause and Resume, not an AudioComponent. A result of
    // 0 can mean a missing entity or that playback returned false.
    return InScene(call, entityID) && AudioPlayback::Stop(entityID) ? 1 : 0;
}

int32_t AudioComponent_Pause(uint64_t entityID)
{
    ScriptCall call("AudioComponent_Pause");
    return InScene(call, entityID) && AudioPlayback::Pause(entityID) ? 1 : 0;
}

int32_t AudioComponent_Resume(uint64_t entityID)
{
    ScriptCall call("AudioComponent_Resume");
    return InScene(call, entityID) && AudioPlayback::Resume(entityID) ? 1 : 0;
}

void AudioComponent_SetEvent(uint64_t entityID, uint32_t command)
{
    ScriptCall call("AudioComponent_SetEvent");
    // The checks run entity, command, component. A missing entity is therefore reported even for
    // an unknown command, but with an unknown command a missing component is not.
    Entity entity = call.Entity(entityID);
    if (!entity.IsValid())
        return;
    const Audio::TriggerCommand* trigger = AudioCommandRegistry::GetTrigger(Audio::CommandID(command));
    if (!trigger)
        return;
    if (AudioComponent* audio = call.Component<AudioComponent>(entity)) {
        // Only the component's stored start command changes; this call does not touch a sound that
        // is already playing.
        audio->StartCommandID = command;
        audio->StartEvent = trigger->DebugName;
    }
}

} // namespace Tovin::InternalCalls
