using System;
using System.Linq;
using System.Reflection;
using System.Runtime.InteropServices;
using Tovin;

namespace Game
{
    // Entry points the engine's tests call to reach the physics and MuJoCo calls through the C# wrappers.
    // Each returns a line the test compares.
    public static class PhysicsProbe
    {
        private static Type Core(string name) => typeof(Entity).Assembly.GetType(name, true);

        // "Record.Field=offset" of every field of the engine's query records, and each record's size.
        public static string RecordLayout()
        {
            string[] records = { "Tovin.ColliderMaterial", "Tovin.ScriptRayQuery", "Tovin.ScriptShapeQuery",
                                 "Tovin.ScriptQueryHit", "Tovin.ScriptRaycast2DQuery", "Tovin.RaycastHit2D" };
            return string.Join(" ", records.Select(name =>
            {
                Type type = Core(name);
                var fields = type.GetFields(BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic)
                    .Select(f => $"{f.Name}={Marshal.OffsetOf(type, f.Name)}");
                return $"{type.Name}:{Marshal.SizeOf(type)}[{string.Join(",", fields)}]";
            }));
        }

        private static string Describe(bool found, SceneQueryHit hit)
        {
            string collider = "null";
            if (hit.HitCollider != null)
            {
                Shape shape = hit.HitCollider.Shape;
                string form = shape switch
                {
                    BoxShape box => $"Box({box.HalfExtent.X},{box.HalfExtent.Y},{box.HalfExtent.Z})",
                    SphereShape sphere => $"Sphere({sphere.Radius})",
                    CapsuleShape capsule => $"Capsule({capsule.Height},{capsule.Radius})",
                    _ => shape?.GetType().Name ?? "none",
                };
                Vector3 o = hit.HitCollider.Offset;
                collider = $"{hit.HitCollider.EntityID} {form} at ({o.X},{o.Y},{o.Z})";
            }
            return $"{found} {hit.HitEntity} {collider}";
        }

        // A ray straight down onto (x, z) from y = 10, needing one of the required components.
        public static string CastDown(float x, float z, int requireCharacter)
        {
            var query = new RaycastQuery
            {
                Origin = new Vector3(x, 10, z),
                Direction = new Vector3(0, -1, 0),
                MaxDistance = 20,
                RequiredComponents = requireCharacter != 0
                    ? new[] { typeof(CharacterControllerComponent), typeof(RigidBodyComponent) } : null,
            };
            bool found = Physics.CastRay(query, out SceneQueryHit hit);
            return Describe(found, hit);
        }

        // A small box swept down onto (x, z), needing all of the required components.
        public static string SweepDown(float x, float z, int requireCharacter)
        {
            var query = new ShapeQuery
            {
                Origin = new Vector3(x, 10, z),
                Direction = new Vector3(0, -1, 0),
                MaxDistance = 20,
                Shape = new BoxShape(new Vector3(0.1f, 0.1f, 0.1f)),
                RequiredComponents = requireCharacter != 0
                    ? new[] { typeof(CharacterControllerComponent), typeof(RigidBodyComponent) } : null,
            };
            bool found = Physics.CastShape(query, out SceneQueryHit hit);
            return Describe(found, hit);
        }

        // A sphere of the radius at the origin into an array of ten; the count found, the array's length and
        // how many of its elements were written.
        public static string OverlapAtOrigin(float radius, int requireCharacter)
        {
            var query = new ShapeQuery
            {
                Shape = new SphereShape(radius),
                RequiredComponents = requireCharacter != 0 ? new[] { typeof(CharacterControllerComponent) } : null,
            };
            var hits = new SceneQueryHit[10];
            int count = Physics.OverlapShape(query, ref hits);
            int written = hits.Count(h => h.HitEntity != 0);
            int colliders = hits.Count(h => h.HitCollider != null);
            return $"{count} {hits.Length} {written} {colliders}";
        }

        public static string NotAShape()
        {
            var query = new ShapeQuery { Shape = null };
            return $"{Physics.CastShape(query, out _)} {Physics.OverlapShape(query, ref Unused)}";
        }
        private static SceneQueryHit[] Unused = new SceneQueryHit[1];

        // Live host handles of the core assembly's context before and after many hitting casts.
        public static string HandlesAfterCasts(float x, float z, int casts)
        {
            Assembly host = AppDomain.CurrentDomain.GetAssemblies().First(a => a.GetName().Name == "Brenn.Managed");
            const BindingFlags Static = BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Static;
            MethodInfo countOf = host.GetType("Brenn.Managed.ObjectHandles").GetMethod("CountOf", Static);
            MethodInfo contextOf = host.GetType("Brenn.Managed.Registry").GetMethod("ContextOf", Static);
            object context = contextOf.Invoke(null, new object[] { typeof(Collider) });
            int before = (int)countOf.Invoke(null, new[] { context });
            int hits = 0;
            var query = new RaycastQuery { Origin = new Vector3(x, 10, z), Direction = new Vector3(0, -1, 0), MaxDistance = 20 };
            for (int i = 0; i < casts; i++)
                if (Physics.CastRay(query, out SceneQueryHit hit) && hit.HitCollider != null)
                    hits++;
            int after = (int)countOf.Invoke(null, new[] { context });
            return $"{hits} {after - before}";
        }

        public static string Raycast2DFrom(float x, float y, float dx, float dy, float maxDistance)
        {
            RaycastHit2D[] hits = Physics.Raycast2D(new Raycast2DQuery
            {
                Origin = new Vector2(x, y),
                Direction = new Vector2(dx, dy),
                MaxDistance = maxDistance,
            });
            return string.Join(";", hits.Select(h => $"{h.EntityID} {h.Distance:0.00}"));
        }

        public static string GravityRoundTrip(float y)
        {
            Vector3 before = Physics.Gravity;
            Physics.Gravity = new Vector3(0, y, 0);
            return $"{before.Y} {Physics.Gravity.Y}";
        }

        public static string MaterialRoundTrip(ulong id, float friction)
        {
            var box = new Entity(id).GetComponent<BoxColliderComponent>();
            box.Material = new ColliderMaterial(friction, 0.25f);
            ColliderMaterial read = box.Material;
            return $"{read.Friction} {read.Restitution}";
        }

        // The wrapper measures the caller's arrays before the call.
        public static string JointArrays(ulong id, int indexCount, int valueCount)
        {
            var robot = new Entity(id).GetComponent<MujocoSceneComponent>();
            var values = Enumerable.Repeat(-1.0f, valueCount).ToArray();
            try
            {
                robot.GetJointPositions(new uint[indexCount], values);
                return $"ok {string.Join(",", values)}";
            }
            catch (ArgumentException exception)
            {
                return $"{exception.GetType().Name} {exception.ParamName} {string.Join(",", values)}";
            }
        }
    }
}
