using Tovin;

namespace Sandbox
{
    // Starts the scene's recording session as soon as the scene runs; the scene's settings end it.
    public class RecordOnStart : Entity
    {
        protected override void OnCreate()
        {
            Observer.StartRecording();
        }
    }
}
