using System;

namespace Tovin
{
    // A coherent-noise generator of the engine (Simplex noise), owned by the script: dispose of it when done.
    // Main thread.
    public sealed class Noise : IDisposable
    {
        private ulong m_Handle;

        public unsafe Noise(int seed = 1337) { m_Handle = InternalCalls.Noise_Constructor(seed); }

        public unsafe float Frequency
        {
            get => InternalCalls.Noise_GetFrequency(m_Handle);
            set => InternalCalls.Noise_SetFrequency(m_Handle, value);
        }

        public unsafe int FractalOctaves
        {
            get => InternalCalls.Noise_GetFractalOctaves(m_Handle);
            set => InternalCalls.Noise_SetFractalOctaves(m_Handle, value);
        }

        public unsafe float FractalLacunarity
        {
            get => InternalCalls.Noise_GetFractalLacunarity(m_Handle);
            set => InternalCalls.Noise_SetFractalLacunarity(m_Handle, value);
        }

        public unsafe float FractalGain
        {
            get => InternalCalls.Noise_GetFractalGain(m_Handle);
            set => InternalCalls.Noise_SetFractalGain(m_Handle, value);
        }

        public unsafe float Get(float x, float y) => InternalCalls.Noise_Get(m_Handle, x, y);

        // The engine's shared Perlin generator; SetSeed reseeds it alone.
        public static unsafe void SetSeed(int seed) => InternalCalls.Noise_SetSeed(seed);
        public static unsafe float Perlin(float x, float y) => InternalCalls.Noise_Perlin(x, y);

        public unsafe void Dispose()
        {
            if (m_Handle != 0)
                InternalCalls.Noise_Destructor(m_Handle);
            m_Handle = 0;
        }
    }
}
