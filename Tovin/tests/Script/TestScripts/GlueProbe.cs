using System;
using System.Reflection;
using Tovin;

namespace Game
{
    // Entry points the engine's tests call to reach the internal calls from C#.
    public static class GlueProbe
    {
        private static long Address(FieldInfo field)
        {
            object value = field.GetValue(null);
            switch (value)
            {
                case IntPtr pointer: return pointer.ToInt64();
                case UIntPtr pointer: return (long)pointer.ToUInt64();
                case Pointer boxed: unsafe { return (long)Pointer.Unbox(boxed); }
                default: return 0;
            }
        }

        private static FieldInfo[] Fields() =>
            typeof(Entity).Assembly.GetType("Tovin.InternalCalls")
                .GetFields(BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic);

        public static int FieldCount() => Fields().Length;

        public static int BoundFieldCount()
        {
            int bound = 0;
            foreach (FieldInfo field in Fields())
                if (Address(field) != 0)
                    bound++;
            return bound;
        }

        // A call without a body, made twice: both leave the vector as it was (0), else 1.
        public static unsafe int CallStubTwice()
        {
            FieldInfo field = Array.Find(Fields(), f => f.Name == "CommandManager_GetDatasetMotionPosW");
            var call = (delegate* unmanaged<ulong, int, int, int, Vector3*, void>)Address(field);
            Vector3 value = new Vector3(1.0f, 2.0f, 3.0f);
            call(1, 0, 0, 0, &value);
            call(3, 0, 0, 0, &value);
            return value.X == 1.0f && value.Y == 2.0f && value.Z == 3.0f ? 0 : 1;
        }

        public static void AddRigidBody(ulong id) => new Entity(id).AddComponent<RigidBodyComponent>();
        public static void AddTag(ulong id) => new Entity(id).AddComponent<TagComponent>();
        public static int HasMesh(ulong id) => new Entity(id).HasComponent<MeshComponent>() ? 1 : 0;
        public static int RemoveTransform(ulong id) => new Entity(id).RemoveComponent<TransformComponent>() ? 1 : 0;
        public static void SetTranslation(ulong id, float x, float y, float z) => new Entity(id).Translation = new Vector3(x, y, z);
        public static float GetTranslationY(ulong id) => new Entity(id).Translation.Y;

        public static float Noise(int seed)
        {
            using (var noise = new Tovin.Noise(seed))
            {
                Message.Info("Probe ready", 2.0f);
                return noise.Frequency + noise.Get(10.0f, 20.0f) * 0.0f + noise.FractalOctaves;
            }
        }
    }
}
