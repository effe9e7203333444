using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using Tovin;

namespace Bench
{
    // Loops over the physics and MuJoCo wrappers for native callers, which time a whole loop per call: ray
    // casts that hit a box (each hands back a collider the loop takes), LinearVelocity reads of a dynamic
    // body, and GetJointPositions of 32 indices.
    public static unsafe class PhysicsLoops
    {
        private static RaycastQuery s_Ray;
        private static RigidBodyComponent s_Body;
        private static MujocoSceneComponent s_Robot;
        private static uint[] s_Indices;
        private static float[] s_Values;

        public static void Setup(ulong body, ulong robot, float rayX, float rayY, float rayZ)
        {
            s_Ray = new RaycastQuery { Origin = new Vector3(rayX, rayY, rayZ), Direction = new Vector3(1, 0, 0), MaxDistance = 30 };
            s_Body = new Entity(body).GetComponent<RigidBodyComponent>();
            s_Robot = new Entity(robot).GetComponent<MujocoSceneComponent>();
            s_Indices = new uint[32];
            for (uint i = 0; i < 32; i++)
                s_Indices[i] = i;
            s_Values = new float[32];
        }

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static float Cast(int iterations)
        {
            float sum = 0.0f;
            for (int i = 0; i < iterations; i++)
                if (Physics.CastRay(s_Ray, out SceneQueryHit hit) && hit.HitCollider != null)
                    sum += hit.Distance;
            return sum;
        }

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static float ReadVelocity(int iterations)
        {
            float sum = 0.0f;
            for (int i = 0; i < iterations; i++)
                sum += s_Body.LinearVelocity.Y;
            return sum;
        }

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static float ReadJoints(int iterations)
        {
            float sum = 0.0f;
            for (int i = 0; i < iterations; i++)
            {
                s_Robot.GetJointPositions(s_Indices, s_Values);
                sum += s_Values[31];
            }
            return sum;
        }

        [UnmanagedCallersOnly]
        private static float CastRays(int iterations) => Cast(iterations);
        [UnmanagedCallersOnly]
        private static float ReadVelocities(int iterations) => ReadVelocity(iterations);
        [UnmanagedCallersOnly]
        private static float ReadJointPositions(int iterations) => ReadJoints(iterations);

        public static IntPtr CastRaysPointer() => (IntPtr)(delegate* unmanaged<int, float>)&CastRays;
        public static IntPtr ReadVelocitiesPointer() => (IntPtr)(delegate* unmanaged<int, float>)&ReadVelocities;
        public static IntPtr ReadJointPositionsPointer() => (IntPtr)(delegate* unmanaged<int, float>)&ReadJointPositions;
    }
}
