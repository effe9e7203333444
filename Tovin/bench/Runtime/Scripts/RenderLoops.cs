using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using Tovin;

namespace Bench
{
    // Loops over the render calls for native callers, which time a whole loop per call: point-light
    // intensity writes (a generated body), debug lines queued on the active scene renderer, and one fill
    // of a 256 x 256 texture. Ordinary managed methods, as a script's OnUpdate is.
    public static unsafe class RenderLoops
    {
        private static PointLightComponent s_Light;
        private static Texture2D s_Texture;
        private static Vector4[] s_Pixels;

        public static void Setup(ulong light, ulong texture)
        {
            s_Light = new Entity(light).GetComponent<PointLightComponent>();
            s_Texture = new Texture2D(texture);
            s_Pixels = new Vector4[256 * 256];
            for (int i = 0; i < s_Pixels.Length; i++)
                s_Pixels[i] = new Vector4((i % 256) / 255.0f, (i / 256) / 255.0f, 0.5f, 1.0f);
        }

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static void SetIntensities(PointLightComponent light, int iterations)
        {
            for (int i = 0; i < iterations; i++)
                light.Intensity = i;
        }

        [UnmanagedCallersOnly]
        private static float LightSet(int iterations)
        {
            SetIntensities(s_Light, iterations);
            return 0.0f;
        }

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static void SetIntensitiesEmpty(PointLightComponent light, int iterations)
        {
            for (int i = 0; i < iterations; i++)
                EmptyCalls.Intensity(light.Entity.ID, i);
        }

        // The same loop over the empty call of the setter's shape.
        [UnmanagedCallersOnly]
        private static float LightSetEmpty(int iterations)
        {
            SetIntensitiesEmpty(s_Light, iterations);
            return 0.0f;
        }

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static void DrawLines(int iterations)
        {
            var color = new Vector4(1.0f, 1.0f, 1.0f, 1.0f);
            for (int i = 0; i < iterations; i++)
                DebugRenderer.DrawLine(new Vector3(i, 0.0f, 0.0f), new Vector3(i, 1.0f, 0.0f), color);
        }

        [UnmanagedCallersOnly]
        private static float DebugLine(int iterations)
        {
            DrawLines(iterations);
            return 0.0f;
        }

        [MethodImpl(MethodImplOptions.AggressiveOptimization | MethodImplOptions.NoInlining)]
        private static void Fill(Texture2D texture, Vector4[] pixels) => texture.SetData(pixels);

        [UnmanagedCallersOnly]
        private static float TextureSetData(int iterations)
        {
            for (int i = 0; i < iterations; i++)
                Fill(s_Texture, s_Pixels);
            return 0.0f;
        }

        public static IntPtr LightSetPointer() => (IntPtr)(delegate* unmanaged<int, float>)&LightSet;
        public static IntPtr LightSetEmptyPointer() =>
            EmptyCalls.Bound ? (IntPtr)(delegate* unmanaged<int, float>)&LightSetEmpty : IntPtr.Zero;
        public static IntPtr DebugLinePointer() => (IntPtr)(delegate* unmanaged<int, float>)&DebugLine;
        public static IntPtr TextureSetDataPointer() => (IntPtr)(delegate* unmanaged<int, float>)&TextureSetData;
    }
}
