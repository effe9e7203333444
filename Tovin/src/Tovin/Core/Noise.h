#pragma once

#include <cstdint>

namespace Tovin {

// A deterministic two-dimensional coherent-noise generator: value, Perlin, Simplex, cellular, white and
// cubic noise and fractal sums of them, chosen by Kind. Every sample is a pure function of the fields and
// the point. A plain record: frequency, octaves, lacunarity and gain are written directly; whoever changes
// octaves or gain calls UpdateFractalBounding. No lock.
struct Noise {
    enum NoiseKind : int32_t {
        Value = 0,
        FractalValue = 1,
        Perlin = 2,
        FractalPerlin = 3,
        Simplex = 4,
        FractalSimplex = 5,
        Cellular = 6,
        White = 7,
        Cubic = 8,
        FractalCubic = 9,
    };
    enum InterpolationCurve : int32_t { Linear = 0, Hermite = 1, Quintic = 2 };
    enum FractalMode : int32_t { Fbm = 0, Billow = 1, Ridged = 2 };
    enum CellDistance : int32_t { Euclidean = 0, Manhattan = 1, Hybrid = 2 };
    enum CellResult : int32_t {
        NearestValue = 0,
        Lookup = 1,
        NearestDistance = 2,
        SecondDistance = 3,
        DistanceSum = 4,
        DistanceDifference = 5,
        DistanceProduct = 6,
        DistanceRatio = 7,
    };

    // Defaults, then SetSeed (seed) and UpdateFractalBounding.
    explicit Noise(int32_t seed = 1337);

    // A new generator of that seed in *out, of kind Simplex; Destroy deletes the generator *cell holds.
    static void Create(Noise** out, int32_t seed);
    static void Destroy(Noise** cell);

    // Stores the seed and rebuilds both tables from it (MT19937-64 seeded with the sign-extended seed).
    void SetSeed(int32_t seed);
    // 1 / (1 + gain + gain^2 + ...) over the octaves.
    void UpdateFractalBounding();
    // The noise of Kind at (x, y) times the frequency; 0 for an unknown kind.
    float Get(float x, float y) const;

    uint8_t Permutation[512];   // a permutation of 0..255, repeated
    uint8_t GradientIndex[512]; // Permutation modulo 12
    int32_t Seed = 1337;
    float Frequency = 0.01f;
    int32_t Interpolation = Quintic;
    int32_t Kind = Simplex;
    int32_t Octaves = 3;
    float Lacunarity = 2.0f;
    float Gain = 0.5f;
    int32_t Fractal = Fbm;
    float FractalBounding = 1.0f;
    int32_t Distance = Euclidean;
    int32_t Result = NearestValue;
    const Noise* LookupGenerator = nullptr; // not owned; sampled by the Lookup result
    int32_t DistanceIndex0 = 0;
    int32_t DistanceIndex1 = 1;
    float Jitter = 0.45f;
    float GradientPerturbAmplitude = 1.0f;

private:
    float SingleValue(uint8_t offset, float x, float y) const;
    float SinglePerlin(uint8_t offset, float x, float y) const;
    float SingleSimplex(uint8_t offset, float x, float y) const;
    float SingleCubic(uint8_t offset, float x, float y) const;
    float SingleWhite(float x, float y) const;
    float SingleCellular(float x, float y) const;
    float SingleCellularTwoDistances(float x, float y) const;
    template <typename Sample>
    float FractalSum(float x, float y, Sample sample) const;

    uint8_t Hash256(uint8_t offset, int32_t x, int32_t y) const;
    uint8_t Hash12(uint8_t offset, int32_t x, int32_t y) const;
    float Gradient(uint8_t offset, int32_t x, int32_t y, float dx, float dy) const;
    float Fade(float t) const;
    float CellDistanceOf(float dx, float dy) const;
};

} // namespace Tovin
