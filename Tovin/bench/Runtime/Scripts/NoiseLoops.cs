using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using Tovin;

namespace Bench
{
    // Loops over Noise_GetFrequency for native callers, which time a whole loop per call: through the
    // core assembly's InternalCalls field (as scripts call it, by Noise.Frequency) and through the same
    // function pointer held in a local. Both are compiled optimized at once, so no timing sees a first tier.
    public static unsafe class NoiseLoops
    {
        private static Noise s_Noise;
        private static ulong s_Handle;
        private static IntPtr s_Function;

        public static void Setup()
        {
            s_Noise = new Noise(7);
            s_Handle = (ulong)typeof(Noise).GetField("m_Handle", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(s_Noise);
            object pointer = typeof(Entity).Assembly.GetType("Tovin.InternalCalls")
                .GetField("Noise_GetFrequency", BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
            s_Function = pointer is Pointer boxed ? (IntPtr)Pointer.Unbox(boxed) : (IntPtr)pointer;
        }

        public static ulong Handle() => s_Handle;

        [UnmanagedCallersOnly]
        [MethodImpl(MethodImplOptions.AggressiveOptimization)]
        private static float ThroughField(int iterations)
        {
            Noise noise = s_Noise;
            float sum = 0.0f;
            for (int i = 0; i < iterations; i++)
                sum += noise.Frequency;
            return sum;
        }

        [UnmanagedCallersOnly]
        [MethodImpl(MethodImplOptions.AggressiveOptimization)]
        private static float ThroughLocal(int iterations)
        {
            var getFrequency = (delegate* unmanaged<ulong, float>)s_Function;
            ulong handle = s_Handle;
            float sum = 0.0f;
            for (int i = 0; i < iterations; i++)
                sum += getFrequency(handle);
            return sum;
        }

        public static IntPtr ThroughFieldPointer() => (IntPtr)(delegate* unmanaged<int, float>)&ThroughField;
        public static IntPtr ThroughLocalPointer() => (IntPtr)(delegate* unmanaged<int, float>)&ThroughLocal;
    }
}
