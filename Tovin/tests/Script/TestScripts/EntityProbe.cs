using System;
using Tovin;

namespace Game
{
    // Entity, transform and scene members of the core assembly as scripts use them; each entry point logs
    // what it read, one "Probe ..." line each, for the engine's tests to compare.
    public static class EntityProbe
    {
        private static void Write(FormattableString text) => Log.Info(FormattableString.Invariant(text));

        public static void Transforms(ulong child)
        {
            var c = new Entity(child);
            c.Translation = new Vector3(0, 2, 0);
            Vector3 world = c.WorldTranslation;
            Write($"Probe world {world.X} {world.Y} {world.Z}");
            c.Rotation = new Vector3(0, 0, 7);
            Write($"Probe rotation {c.Rotation.Z}");
            c.Translation = new Vector3(float.NaN, 0, 0);
            Write($"Probe after NaN {c.Translation.X} {c.GetComponent<TransformComponent>().Translation.Y}");
            new Entity(424242).Scale = new Vector3(2, 2, 2);
        }

        public static void Parents(ulong parent, ulong child)
        {
            Entity p = new Entity(parent), c = new Entity(child);
            p.SetParent(c);
            c.SetParent(p);
            c.SetParent(p);
            Write($"Probe children {p.Children.Length} parent {c.Parent?.ID == parent}");
            c.Parent = null;
            Vector3 world = c.WorldTranslation;
            Write($"Probe unparented {c.Parent == null} at {world.X} {world.Y} {world.Z}");
        }

        public static void Tags(ulong entity, ulong untagged)
        {
            var e = new Entity(entity);
            e.Tag = "Größe";
            Write($"Probe tag {e.Tag == "Größe"}");
            e.Tag = null;
            Write($"Probe tag kept {e.Tag == "Größe"}");
            Write($"Probe untagged {new Entity(untagged).Tag == null}");
        }

        public static void Scenes()
        {
            Write($"Probe identifier {Identifier.Get(""):X8}");
            Entity a = Scene.CreateEntity("A");
            Write($"Probe created {a.ID != 0} {a.Tag} {a.IsValid()}");
            Scene.DestroyEntity(a);
            Write($"Probe destroyed {a.IsValid()} {Scene.FindEntityByTag("nope") == null} {Scene.GetEntities().Length}");
            Write($"Probe scene {SceneManager.CurrentSceneName}");
        }

        public static void NoScene()
        {
            Write($"Probe without a scene {Scene.GetEntities().Length} {Scene.CreateEntity("B") == null}");
        }

        public static void Stale(ulong entity)
        {
            Write($"Probe stale {new Entity(entity).Translation.X}");
        }
    }
}
