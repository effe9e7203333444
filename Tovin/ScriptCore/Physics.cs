using System;

namespace Tovin
{
    // A ray from Origin along Direction (any length) for MaxDistance. A hit counts when its entity holds one
    // of RequiredComponents (all are allowed when it is empty); ExcludedEntities' bodies are not hit.
    public struct RaycastQuery
    {
        public Vector3 Origin;
        public Vector3 Direction;
        public float MaxDistance;
        public Type[] RequiredComponents;
        public ulong[] ExcludedEntities;
    }

    // Shape (a BoxShape, SphereShape or CapsuleShape) at Origin; a shape cast sweeps it along Direction for
    // MaxDistance. A hit counts when its entity holds every one of RequiredComponents.
    public struct ShapeQuery
    {
        public Vector3 Origin;
        public Vector3 Direction;
        public float MaxDistance;
        public Shape Shape;
        public Type[] RequiredComponents;
        public ulong[] ExcludedEntities;
    }

    public struct SceneQueryHit
    {
        public ulong HitEntity;
        public Vector3 Position;
        public Vector3 Normal;
        public float Distance;
        public Collider HitCollider;
    }

    public struct Raycast2DQuery
    {
        public Vector2 Origin;
        public Vector2 Direction; // not normalised: the segment is MaxDistance x Direction long
        public float MaxDistance;
    }

    // The scene's physics: queries against the playing scene's bodies, its gravity and radial impulses.
    public static unsafe class Physics
    {
        public static bool CastRay(RaycastQuery query, out SceneQueryHit hit)
        {
            fixed (ulong* excluded = query.ExcludedEntities)
            {
                int[] types = TypeIds(query.RequiredComponents);
                fixed (int* required = types)
                {
                    var native = new ScriptRayQuery
                    {
                        Origin = query.Origin,
                        Direction = query.Direction,
                        MaxDistance = query.MaxDistance,
                        RequiredComponents = Borrow(required, types),
                        ExcludedEntities = Borrow(excluded, query.ExcludedEntities),
                    };
                    ScriptQueryHit result = default;
                    bool found = InternalCalls.Physics_CastRay(&native, &result) != 0;
                    hit = Convert(ref result);
                    return found;
                }
            }
        }

        public static bool CastShape(ShapeQuery query, out SceneQueryHit hit)
        {
            ScriptQueryHit result = default;
            bool found = RunShapeQuery(query, &result, null) != 0;
            hit = Convert(ref result);
            return found;
        }

        // The shapes the query shape touches, into hits from element 0 (a larger array is made when hits is
        // null or too short); returns their number.
        public static int OverlapShape(ShapeQuery query, ref SceneQueryHit[] hits)
        {
            int capacity = hits?.Length ?? 0;
            NativeArray native = default;
            if (capacity > 0)
            {
                native.Elements = System.Runtime.InteropServices.Marshal.AllocHGlobal(sizeof(ScriptQueryHit) * capacity);
                new Span<byte>((void*)native.Elements, sizeof(ScriptQueryHit) * capacity).Clear();
                native.Length = capacity;
            }
            IntPtr own = native.Elements;
            int count = RunShapeQuery(query, null, &native);
            if (count > 0 && (hits == null || hits.Length < count))
                hits = new SceneQueryHit[count];
            var elements = (ScriptQueryHit*)native.Elements;
            for (int i = 0; i < count; i++)
                hits[i] = Convert(ref elements[i]);
            if (native.Elements != own && native.Elements != IntPtr.Zero)
                System.Runtime.InteropServices.Marshal.FreeHGlobal(native.Elements);
            if (own != IntPtr.Zero)
                System.Runtime.InteropServices.Marshal.FreeHGlobal(own);
            return count;
        }

        // Every 2D fixture the segment crosses, in the 2D world's order (not by distance).
        public static RaycastHit2D[] Raycast2D(Raycast2DQuery query)
        {
            var native = new ScriptRaycast2DQuery
            {
                Origin = query.Origin,
                Direction = query.Direction,
                MaxDistance = query.MaxDistance,
            };
            return InternalCalls.Physics_Raycast2D(&native).Take<RaycastHit2D>();
        }

        public static Vector3 Gravity
        {
            get { Vector3 gravity = default; InternalCalls.Physics_GetGravity(&gravity); return gravity; }
            set => InternalCalls.Physics_SetGravity(&value);
        }

        // Every dynamic body within radius of origin is pushed away from it, with strength fading to the
        // radius for FalloffMode.Linear.
        public static void AddRadialImpulse(Vector3 origin, float radius, float strength,
                                            FalloffMode falloff = FalloffMode.Constant, bool velocityChange = false) =>
            InternalCalls.Physics_AddRadialImpulse(&origin, radius, strength, (int)falloff, velocityChange ? 1 : 0);

        // A shape cast into hit, or with hit null an overlap into hits.
        private static int RunShapeQuery(ShapeQuery query, ScriptQueryHit* hit, NativeArray* hits)
        {
            NativeObject shape = HostObjects.Lend(query.Shape);
            try
            {
                fixed (ulong* excluded = query.ExcludedEntities)
                {
                    int[] types = TypeIds(query.RequiredComponents);
                    fixed (int* required = types)
                    {
                        var native = new ScriptShapeQuery
                        {
                            Origin = query.Origin,
                            Direction = query.Direction,
                            MaxDistance = query.MaxDistance,
                            Shape = shape,
                            RequiredComponents = Borrow(required, types),
                            ExcludedEntities = Borrow(excluded, query.ExcludedEntities),
                        };
                        return hit != null ? InternalCalls.Physics_CastShape(&native, hit)
                                           : InternalCalls.Physics_OverlapShape(&native, hits);
                    }
                }
            }
            finally
            {
                HostObjects.Release(shape.Handle);
            }
        }

        private static int[] TypeIds(Type[] types)
        {
            if (types == null || types.Length == 0)
                return null;
            var ids = new int[types.Length];
            for (int i = 0; i < types.Length; i++)
                ids[i] = types[i] == null ? -1 : ManagedTypeIds.Of(types[i]);
            return ids;
        }

        internal static NativeArray Borrow<T>(T* elements, T[] array) where T : unmanaged =>
            new NativeArray { Elements = (IntPtr)elements, Length = array?.Length ?? 0 };

        private static SceneQueryHit Convert(ref ScriptQueryHit hit) => new SceneQueryHit
        {
            HitEntity = hit.HitEntity,
            Position = hit.Position,
            Normal = hit.Normal,
            Distance = hit.Distance,
            HitCollider = HostObjects.Take<Collider>(ref hit.HitCollider),
        };
    }
}
