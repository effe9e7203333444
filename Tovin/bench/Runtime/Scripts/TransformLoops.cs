using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using Tovin;

namespace Bench
{
    // Loops over the generated transform field calls for native callers, which time a whole loop per call:
    // reads and writes of TransformComponent.Translation on a live entity, and reads on a destroyed one.
    // The loops are ordinary managed methods, as a script's OnUpdate is: code compiled into an entry point
    // native code calls makes each internal call through the runtime's transition helpers instead of the
    // inline transition every script method uses.
    public static unsafe class TransformLoops
    {
        private static TransformComponent s_Live;
        private static TransformComponent s_Stale;

        public static void Setup(ulong live, ulong stale)
        {
            s_Live = new Entity(live).GetComponent<TransformComponent>();
            s_Stale = new Entity(live).GetComponent<TransformComponent>();
            s_Stale.Entity.ID = stale;
        }

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static float Sum(TransformComponent transform, int iterations)
        {
            float sum = 0.0f;
            for (int i = 0; i < iterations; i++)
                sum += transform.Translation.X;
            return sum;
        }

        [UnmanagedCallersOnly]
        private static float Read(int iterations) => Sum(s_Live, iterations);

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static void Assign(TransformComponent transform, int iterations)
        {
            for (int i = 0; i < iterations; i++)
                transform.Translation = new Vector3(i, 0.0f, 0.0f);
        }

        [UnmanagedCallersOnly]
        private static float Write(int iterations)
        {
            Assign(s_Live, iterations);
            return 0.0f;
        }

        [UnmanagedCallersOnly]
        private static float ReadStale(int iterations) => Sum(s_Stale, iterations);

        public static IntPtr ReadPointer() => (IntPtr)(delegate* unmanaged<int, float>)&Read;
        public static IntPtr WritePointer() => (IntPtr)(delegate* unmanaged<int, float>)&Write;
        public static IntPtr ReadStalePointer() => (IntPtr)(delegate* unmanaged<int, float>)&ReadStale;
    }
}
