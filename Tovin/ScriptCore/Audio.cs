namespace Tovin
{
    // An audio command (a trigger of the project's registry) or sound parameter, named by the CRC-32 of its
    // name; the empty name is 0, no command.
    public struct AudioCommandID
    {
        public uint ID;

        public AudioCommandID(uint id) { ID = id; }
        public unsafe AudioCommandID(string name) { ID = NativeString.Pass(name, text => InternalCalls.AudioCommandID_Constructor(text)); }

        public static implicit operator uint(AudioCommandID id) => id.ID;
        public override string ToString() => $"0x{ID:x8}";
    }

    // Audio commands posted for entities, at places and on playing events. The calls return an event ID (0:
    // nothing was posted) before the sound starts; the engine plays it on its own thread.
    public static class Audio
    {
        public static unsafe uint PostEvent(AudioCommandID command, ulong entityID) =>
            InternalCalls.Audio_PostEvent(command.ID, entityID);
        public static unsafe uint PostEventFromAudioComponent(AudioCommandID command, ulong entityID) =>
            InternalCalls.Audio_PostEventFromAC(command.ID, entityID);
        public static unsafe uint PostEventAtLocation(AudioCommandID command, Transform location) =>
            InternalCalls.Audio_PostEventAtLocation(command.ID, &location);
        // A null location posts nothing.
        public static unsafe uint PostEventAtLocation(AudioCommandID command, Transform* location) =>
            InternalCalls.Audio_PostEventAtLocation(command.ID, location);

        public static unsafe bool StopEvent(uint eventID) => InternalCalls.Audio_StopEventID(eventID) != 0;
        public static unsafe bool PauseEvent(uint eventID) => InternalCalls.Audio_PauseEventID(eventID) != 0;
        public static unsafe bool ResumeEvent(uint eventID) => InternalCalls.Audio_ResumeEventID(eventID) != 0;

        public static unsafe void PreloadEventSources(AudioCommandID command) =>
            InternalCalls.Audio_PreloadEventSources(command.ID);
        public static unsafe void UnloadEventSources(AudioCommandID command) =>
            InternalCalls.Audio_UnloadEventSources(command.ID);

        // On an audio object (an entity's ID).
        public static unsafe void SetParameter(AudioCommandID parameter, ulong objectID, float value) =>
            InternalCalls.Audio_SetParameterFloat(parameter.ID, objectID, value);
        public static unsafe void SetParameter(AudioCommandID parameter, ulong objectID, int value) =>
            InternalCalls.Audio_SetParameterInt(parameter.ID, objectID, value);
        public static unsafe void SetParameter(AudioCommandID parameter, ulong objectID, bool value) =>
            InternalCalls.Audio_SetParameterBool(parameter.ID, objectID, value ? 1 : 0);

        // On the entity of an audio component; entity 0 is refused.
        public static unsafe void SetParameterForAudioComponent(AudioCommandID parameter, ulong entityID, float value) =>
            InternalCalls.Audio_SetParameterFloatForAC(parameter.ID, entityID, value);
        public static unsafe void SetParameterForAudioComponent(AudioCommandID parameter, ulong entityID, int value) =>
            InternalCalls.Audio_SetParameterIntForAC(parameter.ID, entityID, value);
        public static unsafe void SetParameterForAudioComponent(AudioCommandID parameter, ulong entityID, bool value) =>
            InternalCalls.Audio_SetParameterBoolForAC(parameter.ID, entityID, value ? 1 : 0);

        // On every voice of a playing event.
        public static unsafe void SetParameterForEvent(AudioCommandID parameter, uint eventID, float value) =>
            InternalCalls.Audio_SetParameterFloatForEvent(parameter.ID, eventID, value);
        public static unsafe void SetParameterForEvent(AudioCommandID parameter, uint eventID, int value) =>
            InternalCalls.Audio_SetParameterIntForEvent(parameter.ID, eventID, value);
        public static unsafe void SetParameterForEvent(AudioCommandID parameter, uint eventID, bool value) =>
            InternalCalls.Audio_SetParameterBoolForEvent(parameter.ID, eventID, value ? 1 : 0);

        // Filter values 0..1. The object and audio-component forms of the high-pass setters set the low-pass
        // value, as the engine has it; only the event form reaches the high-pass filter.
        public static unsafe void SetLowPassFilterValue(ulong objectID, float value) =>
            InternalCalls.Audio_SetLowPassFilterValue(objectID, value);
        public static unsafe void SetHighPassFilterValue(ulong objectID, float value) =>
            InternalCalls.Audio_SetHighPassFilterValue(objectID, value);
        public static unsafe void SetLowPassFilterValueForEvent(uint eventID, float value) =>
            InternalCalls.Audio_SetLowPassFilterValue_Event(eventID, value);
        public static unsafe void SetHighPassFilterValueForEvent(uint eventID, float value) =>
            InternalCalls.Audio_SetHighPassFilterValue_Event(eventID, value);
        public static unsafe void SetLowPassFilterValueForAudioComponent(ulong entityID, float value) =>
            InternalCalls.Audio_SetLowPassFilterValue_AC(entityID, value);
        public static unsafe void SetHighPassFilterValueForAudioComponent(ulong entityID, float value) =>
            InternalCalls.Audio_SetHighPassFilterValue_AC(entityID, value);

        // A new entity "AudioEntity" whose audio component starts the command (not played yet); 0 for a command
        // the registry lacks, whose entity stays without a component.
        public static unsafe Entity CreateAudioEntity(AudioCommandID command, float volumeMultiplier = 1.0f, float pitchMultiplier = 1.0f)
        {
            ulong id = InternalCalls.Audio_CreateAudioEntity(command.ID, 0, volumeMultiplier, pitchMultiplier);
            return id == 0 ? null : new Entity(id);
        }
    }

    public partial class AudioComponent
    {
        // Whether the engine holds a playing source or an unfinished event for the entity.
        public unsafe bool IsPlaying => InternalCalls.AudioComponent_IsPlaying(Entity.ID) != 0;
        public unsafe bool Play() => InternalCalls.AudioComponent_Play(Entity.ID) != 0;
        public unsafe bool Stop() => InternalCalls.AudioComponent_Stop(Entity.ID) != 0;
        public unsafe bool Pause() => InternalCalls.AudioComponent_Pause(Entity.ID) != 0;
        public unsafe bool Resume() => InternalCalls.AudioComponent_Resume(Entity.ID) != 0;
        // A command the registry lacks changes nothing.
        public unsafe void SetEvent(AudioCommandID command) => InternalCalls.AudioComponent_SetEvent(Entity.ID, command.ID);
    }
}
