/*
 * Checks the noise generator's public state and its samples. A seed fills the permutation and
 * gradient tables, plain public fields then choose kind, frequency and fractal shape, and Get
 * reads them at each call, so the tests change one object between samples. Exact expected numbers
 * pin the tables, while samples are compared with each other or with bounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Tovin/Core/Noise.h"

using namespace Tovin;

TEST(NoiseTest, DefaultsAndSeeding)
{
    const Noise noise(1337);
    EXPECT_EQ(noise.Seed, 1337);
    EXPECT_EQ(noise.Frequency, 0.01f);
    EXPECT_EQ(noise.Kind, Noise::Simplex);
    EXPECT_EQ(noise.Interpolation, Noise::Quintic);
    EXPECT_EQ(noise.Octaves, 3);
    EXPECT_EQ(noise.Lacunarity, 2.0f);
    EXPECT_EQ(noise.Gain, 0.5f);
    // With three octaves and a gain of 0.5 the amplitudes are 1, 0.5 and 0.25; their sum is 1.75,
    // and the bounding is its reciprocal.
    EXPECT_FLOAT_EQ(noise.FractalBounding, 1.0f / 1.75f);
    EXPECT_EQ(noise.Jitter, 0.45f);
    const int first[] = {126, 26, 60, 40, 239, 145, 75, 108, 67, 106, 180, 51};
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(noise.Permutation[i], first[i]) << i;
        EXPECT_EQ(noise.GradientIndex[i], first[i] % 12) << i;
    }
    // The table's second half repeats the first. As 256 entries mark 256 slots, finding every slot
    // marked also proves that no value occurs twice.
    bool seen[256] = {};
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(noise.Permutation[i + 256], noise.Permutation[i]);
        seen[noise.Permutation[i]] = true;
    }
    for (bool entry : seen)
        EXPECT_TRUE(entry) << "a permutation of 0..255";

    // A negative seed is sign-extended: -1 seeds the twister with all bits set, unlike 0xFFFFFFFF.
    const Noise negative(-1);
    Noise reseeded(5);
    reseeded.SetSeed(-1);
    EXPECT_TRUE(std::equal(negative.Permutation, negative.Permutation + 512, reseeded.Permutation));
    EXPECT_FALSE(std::equal(negative.Permutation, negative.Permutation + 256, noise.Permutation));
}

TEST(NoiseTest, FractalBoundingFollowsOctavesAndGain)
{
    Noise noise(1);
    struct Case {
        int Octaves;
        float Gain;
        float Bounding;
    };
    // Zero and negative octave counts give 1, the same as a single octave. Two octaves at gain
    // 0.25 sum to 1 + 0.25 = 1.25.
    for (const Case& c : {Case{1, 0.5f, 1.0f}, Case{0, 0.5f, 1.0f}, Case{-2, 0.5f, 1.0f}, Case{3, 0.5f, 1.0f / 1.75f},
                          Case{2, 0.25f, 1.0f / 1.25f}}) {
        noise.Octaves = c.Octaves;
        noise.Gain = c.Gain;
        // Octaves and Gain are plain fields, so writing them does not refresh the derived
        // bounding; this call has to follow.
        noise.UpdateFractalBounding();
        EXPECT_FLOAT_EQ(noise.FractalBounding, c.Bounding) << c.Octaves << " " << c.Gain;
    }
}

TEST(NoiseTest, KindsSampleDeterministically)
{
    for (int32_t seed : {1337, 0, -7, 99}) {
        Noise noise(seed);
        // Gradient noise is zero at its lattice points, and the origin stays one at whatever
        // frequency, so the seed must not matter here.
        for (int kind : {Noise::Perlin, Noise::Simplex, Noise::FractalPerlin, Noise::FractalSimplex}) {
            noise.Kind = kind;
            EXPECT_EQ(noise.Get(0.0f, 0.0f), 0.0f) << seed << " kind " << kind;
        }
    }

    Noise a(42), b(42), c(43);
    bool differs = false;
    // Walking the kinds by number relies on the enumerators from Value to FractalCubic being
    // contiguous.
    for (int kind = Noise::Value; kind <= Noise::FractalCubic; kind++) {
        a.Kind = b.Kind = c.Kind = kind;
        for (float x : {3.7f, -120.25f, 512.5f}) {
            const float value = a.Get(x, x * 0.5f + 11.0f);
            EXPECT_EQ(value, b.Get(x, x * 0.5f + 11.0f)) << kind;
            EXPECT_TRUE(std::isfinite(value)) << kind;
            // Cellular is exempt from the bound of 1 because its result can be a distance.
            if (kind != Noise::Cellular)
                EXPECT_LE(std::fabs(value), 1.0f + 1e-5f) << kind << " at " << x;
            // One difference over all kinds and points is enough, since two seeds may agree at a
            // single sample.
            differs = differs || value != c.Get(x, x * 0.5f + 11.0f);
        }
    }
    EXPECT_TRUE(differs) << "another seed gives other samples";
    a.Kind = 42;
    EXPECT_EQ(a.Get(10.0f, 10.0f), 0.0f) << "an unknown kind";
}

TEST(NoiseTest, WhiteNoiseReadsTheFloatBits)
{
    Noise noise(3);
    noise.Kind = Noise::White;
    // The two zeros compare equal as floats but differ in the sign bit, so a hash of the bits
    // tells them apart.
    EXPECT_NE(noise.Get(0.0f, 1.0f), noise.Get(-0.0f, 1.0f));
    EXPECT_EQ(noise.Get(5.0f, 1.0f), noise.Get(5.0f, 1.0f));
}

TEST(NoiseTest, CellularDistances)
{
    Noise noise(11);
    noise.Kind = Noise::Cellular;
    noise.Frequency = 1.0f;
    noise.Result = Noise::NearestDistance;
    // Each result mode is sampled at the same point, so the ratio and the sum can be checked
    // against the two distances.
    const float nearest = noise.Get(0.3f, 0.6f);
    noise.Result = Noise::SecondDistance;
    const float second = noise.Get(0.3f, 0.6f);
    noise.Result = Noise::DistanceRatio;
    EXPECT_LE(nearest, second);
    EXPECT_FLOAT_EQ(noise.Get(0.3f, 0.6f), nearest / second);
    noise.Result = Noise::DistanceSum;
    EXPECT_FLOAT_EQ(noise.Get(0.3f, 0.6f), nearest + second);
    noise.Result = Noise::Lookup;
    EXPECT_EQ(noise.Get(0.3f, 0.6f), 0.0f) << "no lookup generator set";
}

// Scripts pass any float: NaN, the infinities and values past the 32-bit cells sample a defined cell, the
// same one every time.
TEST(NoiseTest, AnyCoordinateSamplesADefinedCell)
{
    Noise noise(5);
    const float coordinates[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3e9f};
    for (int kind = Noise::Value; kind <= Noise::FractalCubic; kind++) {
        noise.Kind = kind;
        for (float x : coordinates) {
            const float first = noise.Get(x, 1.0f), second = noise.Get(x, 1.0f);
            // NaN is unequal to itself, so two NaN samples need the second test to count as the
            // same.
            EXPECT_TRUE(first == second || (std::isnan(first) && std::isnan(second))) << kind << " at " << x;
        }
    }
}
