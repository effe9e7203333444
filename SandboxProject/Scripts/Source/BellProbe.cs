using Tovin;

namespace Sandbox
{
    // Watches the bell, a sound graph that rings once at scene start: logs once when the engine reports it
    // playing, and once when it has stopped.
    public class BellProbe : Entity
    {
        private bool m_Started;
        private bool m_Finished;

        protected override void OnUpdate(float ts)
        {
            if (m_Finished)
                return;
            AudioComponent audio = GetComponent<AudioComponent>();
            if (audio == null)
                return;
            bool playing = audio.IsPlaying;
            if (!m_Started && playing)
            {
                Log.Info("Bell playing True");
                m_Started = true;
            }
            else if (m_Started && !playing)
            {
                Log.Info("Bell finished");
                m_Finished = true;
            }
        }
    }
}
