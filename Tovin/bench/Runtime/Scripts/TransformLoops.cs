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
    // inline transition every script method uses. Each loop has a twin over the empty call of its shape
    // (EmptyCalls), the same loop less the engine's work.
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

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static float SumEmpty(TransformComponent transform, int iterations)
        {
            float sum = 0.0f;
            for (int i = 0; i < iterations; i++)
                sum += EmptyCalls.Translation(transform.Entity.ID).X;
            return sum;
        }

        [UnmanagedCallersOnly]
        private static float ReadEmpty(int iterations) => SumEmpty(s_Live, iterations);

        [UnmanagedCallersOnly]
        private static float ReadStaleEmpty(int iterations) => SumEmpty(s_Stale, iterations);

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static void AssignEmpty(TransformComponent transform, int iterations)
        {
            for (int i = 0; i < iterations; i++)
                EmptyCalls.Translation(transform.Entity.ID, new Vector3(i, 0.0f, 0.0f));
        }

        [UnmanagedCallersOnly]
        private static float WriteEmpty(int iterations)
        {
            AssignEmpty(s_Live, iterations);
            return 0.0f;
        }

        public static IntPtr ReadPointer() => (IntPtr)(delegate* unmanaged<int, float>)&Read;
        public static IntPtr WritePointer() => (IntPtr)(delegate* unmanaged<int, float>)&Write;
        public static IntPtr ReadStalePointer() => (IntPtr)(delegate* unmanaged<int, float>)&ReadStale;
        // Null while the empty calls are not bound.
        public static IntPtr ReadEmptyPointer() => EmptyCalls.Bound ? (IntPtr)(delegate* unmanaged<int, float>)&ReadEmpty : IntPtr.Zero;
        public static IntPtr WriteEmptyPointer() => EmptyCalls.Bound ? (IntPtr)(delegate* unmanaged<int, float>)&WriteEmpty : IntPtr.Zero;
        public static IntPtr ReadStaleEmptyPointer() =>
            EmptyCalls.Bound ? (IntPtr)(delegate* unmanaged<int, float>)&ReadStaleEmpty : IntPtr.Zero;
    }
}
