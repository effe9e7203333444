using Tovin;

namespace Sandbox
{
    // Watches the speaker's hum: logs once when the engine reports it playing, or after 100 frames that it
    // still is not.
    public class SpeakerProbe : Entity
    {
        private int m_Frames;
        private bool m_Reported;

        protected override void OnUpdate(float ts)
        {
            if (m_Reported)
                return;
            AudioComponent audio = GetComponent<AudioComponent>();
            m_Frames++;
            if (audio != null && audio.IsPlaying)
            {
                Log.Info($"Speaker playing True, command {new AudioCommandID("PlayHum")}");
                m_Reported = true;
            }
            else if (m_Frames >= 100)
            {
                Log.Info("Speaker playing False");
                m_Reported = true;
            }
        }
    }
}
