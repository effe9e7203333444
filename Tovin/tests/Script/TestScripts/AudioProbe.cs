using Tovin;

namespace Game
{
    // Entry points the audio call tests reach the audio calls through, as a script would.
    public static class AudioProbe
    {
        public static uint EmptyCommandID() => new AudioCommandID("").ID;
        public static uint HumCommandID() => new AudioCommandID("PlayHum").ID;
        public static uint PostUnknown(ulong entityID) => Audio.PostEvent(new AudioCommandID(0x1234u), entityID);
        public static ulong CreateUnknown()
        {
            Entity entity = Audio.CreateAudioEntity(new AudioCommandID(0x1234u), 0.5f, 2.0f);
            return entity == null ? 0 : entity.ID;
        }
        public static unsafe uint PostAtNull() => Audio.PostEventAtLocation(new AudioCommandID("PlayHum"), (Transform*)null);

        // Low-pass then high-pass on one object, then high-pass on an event.
        public static void Filters(ulong objectID)
        {
            Audio.SetLowPassFilterValue(objectID, 0.25f);
            Audio.SetHighPassFilterValue(objectID, 0.75f);
            Audio.SetHighPassFilterValueForEvent(7, 0.5f);
        }

        public static void ParameterOnEntityZero() => Audio.SetParameterForAudioComponent(new AudioCommandID("Gain"), 0, 1.0f);

        private static AudioComponent s_Kept;
        public static void Keep(ulong entityID) => s_Kept = new Entity(entityID).GetComponent<AudioComponent>();
        public static bool PlayKept() => s_Kept.Play();
        public static bool ComponentIsPlaying(ulong entityID) => new Entity(entityID).GetComponent<AudioComponent>().IsPlaying;
        public static float SetVolumeNaN(ulong entityID)
        {
            AudioComponent audio = new Entity(entityID).GetComponent<AudioComponent>();
            audio.VolumeMult = float.NaN;
            return audio.VolumeMult;
        }
    }
}
