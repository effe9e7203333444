using Tovin;

namespace Sandbox
{
    // Greets once when the scene starts.
    public class Greeter : Entity
    {
        public int Speed = 7;

        protected override void OnCreate()
        {
            Log.Info($"Greeter OnCreate {ID} Speed {Speed}");
        }
    }
}
