using System;
using Tovin;

namespace Sandbox
{
    // Greets once when the scene starts: adds, tests and removes a component, posts a message, samples
    // noise, moves and turns itself and makes, tests and destroys an entity, all through the engine's
    // internal calls.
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

            Translation = new Vector3(0.0f, 1.0f, 0.0f);
            Rotation = new Vector3(0.0f, 0.0f, 0.5f);
            Entity spawned = Scene.CreateEntity("Spawned");
            bool spawnedValid = spawned.IsValid() && spawned.Tag == "Spawned" && Scene.FindEntityByTag("Spawned").ID == spawned.ID;
            Scene.DestroyEntity(spawned);
            Vector3 at = Translation, turned = Rotation;
            Log.Info(FormattableString.Invariant(
                $"Greeter moved to {at.X}, {at.Y}, {at.Z}, rotated {turned.X}, {turned.Y}, {turned.Z}, spawned {spawnedValid}"));
        }
    }
}
