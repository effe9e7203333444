using Tovin;

namespace Sandbox
{
    // Greets once when the scene starts: adds, tests and removes a component, posts a message and samples
    // noise, all through the engine's internal calls.
    public class Greeter : Entity
    {
        public int Speed = 7;

        protected override void OnCreate()
        {
            Log.Info($"Greeter OnCreate {ID} Speed {Speed}");

            AddComponent<SpriteRendererComponent>();
            bool added = HasComponent<SpriteRendererComponent>();
            bool removed = RemoveComponent<SpriteRendererComponent>();
            Message.Info("Greeter ready", 2.0f);
            float sample;
            using (var noise = new Noise(7))
                sample = noise.Get(Speed * 10.0f, 3.0f);
            Log.Info($"Greeter components {added} {removed}, noise {sample}");
        }
    }
}
