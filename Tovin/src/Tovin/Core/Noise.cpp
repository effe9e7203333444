/*
 * Turns a seed and a point into a noise value by hashing integer cells through shuffled tables.
 * SetSeed fills the tables each generator owns, while the corner values and cell offsets are
 * shared constants that do not depend on the seed. Get scales the point by Frequency and hands it
 * to one single-sample method, or to FractalSum, which calls such a method once per octave.
 * Sampling writes no field, so threads may share a generator while nobody modifies it.
 */
#include "Tovin/Core/Noise.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <utility>

namespace Tovin {

namespace {

// Indexed by GradientIndex, so the length must match the modulo 12 in SetSeed. Entries 0 to 3 are
// the diagonals; 4 to 11 hold the four axis directions twice each.
constexpr float GradientX[12] = {1, -1, 1, -1, 1, -1, 1, -1, 0, 0, 0, 0};
constexpr float GradientY[12] = {1, 1, -1, -1, 0, 0, 0, 0, 1, -1, 1, -1};

// A small fixed generator for the constant tables below (the same tables in every process).
uint32_t NextTableValue(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

// The 256 values 2k/255 - 1, each once, in a fixed shuffled order.
struct ValueTable {
    float Values[256];
    ValueTable()
    {
        std::array<int, 256> order;
        for (int k = 0; k < 256; k++)
            order[k] = k;
        const int first[4] = {172, 183, 70, 209};
        for (int i = 0; i < 4; i++)
            std::swap(order[i], *std::find(order.begin(), order.end(), first[i]));
        uint32_t state = 0x5EED;
        // Shuffles slots 4 to 255 only, so the four values placed above stay in front: at i = 5
        // the partner is slot 4 or 5.
        for (int i = 255; i > 4; i--)
            std::swap(order[i], order[4 + NextTableValue(state) % uint32_t(i - 3)]);
        for (int i = 0; i < 256; i++)
            Values[i] = 2.0f * float(order[i]) / 255.0f - 1.0f;
    }
};

// 256 unit vectors of fixed pseudo-random directions.
struct CellOffsetTable {
    float X[256];
    float Y[256];
    CellOffsetTable()
    {
        X[0] = -0.6440658f;
        Y[0] = 0.7649701f;
        X[1] = -0.0802808f;
        Y[1] = 0.9967723f;
        uint32_t state = 0xCE11;
        for (int i = 2; i < 256; i++) {
            const float angle = float(NextTableValue(state) >> 8) * (6.2831853f / 16777216.0f);
            X[i] = std::cos(angle);
            Y[i] = std::sin(angle);
        }
    }
};

const ValueTable& Values()
{
    static const ValueTable s_Table;
    return s_Table;
}

const CellOffsetTable& CellOffsets()
{
    static const CellOffsetTable s_Table;
    return s_Table;
}

// Coordinates come from scripts: NaN is cell 0 and the cells saturate at +-2^29, so every coordinate,
// the infinities included, has a defined cell and the sums of two cells stay in range.
float CellRange(float f) { return std::isnan(f) ? 0.0f : std::clamp(f, -536870912.0f, 536870912.0f); }
// A negative whole number gives the cell below it: -2.0 becomes -3. The fraction is then 1 instead
// of 0, and the blends still end on the value at -2.
int32_t FloorToInt(float f)
{
    f = CellRange(f);
    return f >= 0.0f ? int32_t(f) : int32_t(f) - 1;
}
int32_t RoundToInt(float f)
{
    f = CellRange(f);
    return f >= 0.0f ? int32_t(f + 0.5f) : int32_t(f - 0.5f);
}
float Lerp(float a, float b, float t) { return a + t * (b - a); }

float CubicBlend(float a, float b, float c, float d, float t)
{
    const float p = (d - c) - (a - b);
    return t * t * t * p + t * t * ((a - b) - p) + t * (c - a) + b;
}

// Range [-1, 1); all 32-bit arithmetic wraps.
float SeedHash(int32_t seed, int32_t x, int32_t y)
{
    uint32_t n = uint32_t(seed) ^ (1619u * uint32_t(x)) ^ (31337u * uint32_t(y));
    n = n * n * n * 60493u;
    return float(int32_t(n)) * (1.0f / 2147483648.0f);
}

} // namespace

Noise::Noise(int32_t seed)
{
    SetSeed(seed);
    UpdateFractalBounding();
}

void Noise::Create(Noise** out, int32_t seed)
{
    *out = new Noise(seed);
    (*out)->Kind = Simplex;
}

void Noise::Destroy(Noise** cell)
{
    delete *cell;
    *cell = nullptr;
}

void Noise::SetSeed(int32_t seed)
{
    Seed = seed;
    std::mt19937_64 twister{static_cast<uint64_t>(static_cast<int64_t>(seed))};
    for (int i = 0; i < 256; i++)
        Permutation[i] = uint8_t(i);
    for (int j = 0; j < 256; j++) {
        // Taking the engine's raw output modulo the remaining count gives the same tables with
        // every standard library, which uniform_int_distribution does not promise.
        const int k = j + int(twister() % uint64_t(256 - j));
        std::swap(Permutation[j], Permutation[k]);
        // Later rounds swap only slots above j, so slot j is final and can be mirrored now. The
        // mirror lets a sum of two bytes, at most 510, index the table without a wrap.
        Permutation[j + 256] = Permutation[j];
        GradientIndex[j] = GradientIndex[j + 256] = uint8_t(Permutation[j] % 12);
    }
}

void Noise::UpdateFractalBounding()
{
    // With gain 0.5 and 3 octaves the sum is 1 + 0.5 + 0.25 = 1.75 and the factor about 0.571;
    // with one octave or fewer it is 1.
    float amplitude = Gain;
    float sum = 1.0f;
    for (int i = 1; i < Octaves; i++) {
        sum += amplitude;
        amplitude *= Gain;
    }
    FractalBounding = 1.0f / sum;
}

// The mask makes the pattern repeat every 256 cells and maps negative cells too: -1 becomes 255.
uint8_t Noise::Hash256(uint8_t offset, int32_t x, int32_t y) const
{
    return Permutation[(x & 0xff) + Permutation[(y & 0xff) + offset]];
}

uint8_t Noise::Hash12(uint8_t offset, int32_t x, int32_t y) const
{
    return GradientIndex[(x & 0xff) + Permutation[(y & 0xff) + offset]];
}

float Noise::Gradient(uint8_t offset, int32_t x, int32_t y, float dx, float dy) const
{
    const uint8_t h = Hash12(offset, x, y);
    return dx * GradientX[h] + dy * GradientY[h];
}

// Each curve keeps 0 and 1 fixed. At t = 0.25 they give 0.25, about 0.156 and about 0.104; an
// unknown mode takes the last.
float Noise::Fade(float t) const
{
    switch (Interpolation) {
    case Linear: return t;
    case Hermite: return t * t * (3.0f - 2.0f * t);
    default: return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
    }
}

// The Euclidean case stays squared, which keeps the order of distances but not their scale: (3, 4)
// gives 25, against 7 for Manhattan and 32 for Hybrid.
float Noise::CellDistanceOf(float dx, float dy) const
{
    switch (Distance) {
    case Manhattan: return std::fabs(dx) + std::fabs(dy);
    case Hybrid: return std::fabs(dx) + std::fabs(dy) + dx * dx + dy * dy;
    default: return dx * dx + dy * dy;
    }
}

float Noise::SingleValue(uint8_t offset, float x, float y) const
{
    const int32_t x0 = FloorToInt(x), y0 = FloorToInt(y);
    const int32_t x1 = x0 + 1, y1 = y0 + 1;
    const float xs = Fade(x - float(x0)), ys = Fade(y - float(y0));
    const float* v = Values().Values;
    const float top = Lerp(v[Hash256(offset, x0, y0)], v[Hash256(offset, x1, y0)], xs);
    const float bottom = Lerp(v[Hash256(offset, x0, y1)], v[Hash256(offset, x1, y1)], xs);
    return Lerp(top, bottom, ys);
}

float Noise::SinglePerlin(uint8_t offset, float x, float y) const
{
    const int32_t x0 = FloorToInt(x), y0 = FloorToInt(y);
    const int32_t x1 = x0 + 1, y1 = y0 + 1;
    const float xs = Fade(x - float(x0)), ys = Fade(y - float(y0));
    const float xd0 = x - float(x0), yd0 = y - float(y0);
    const float xd1 = xd0 - 1.0f, yd1 = yd0 - 1.0f;
    const float top = Lerp(Gradient(offset, x0, y0, xd0, yd0), Gradient(offset, x1, y0, xd1, yd0), xs);
    const float bottom = Lerp(Gradient(offset, x0, y1, xd0, yd1), Gradient(offset, x1, y1, xd1, yd1), xs);
    return Lerp(top, bottom, ys);
}

float Noise::SingleSimplex(uint8_t offset, float x, float y) const
{
    constexpr float F2 = 0.3660254f;
    constexpr float G2 = 0.21132487f;
    float t = (x + y) * F2;
    // F2 skews the plane so that two triangles form one square cell; G2 reverses the skew to get
    // the offset from the cell's first corner.
    const int32_t i = FloorToInt(x + t), j = FloorToInt(y + t);
    t = float(i + j) * G2;
    const float x0 = x - (float(i) - t), y0 = y - (float(j) - t);
    const int32_t i1 = x0 > y0 ? 1 : 0, j1 = x0 > y0 ? 0 : 1;
    const float x1 = x0 - float(i1) + G2, y1 = y0 - float(j1) + G2;
    const float x2 = x0 - 1.0f + 0.42264974f, y2 = y0 - 1.0f + 0.42264974f;

    auto corner = [&](int32_t cx, int32_t cy, float dx, float dy) {
        // A corner fades with the fourth power of c and has no effect once the squared distance
        // reaches 0.5.
        float c = 0.5f - dx * dx - dy * dy;
        if (c < 0.0f)
            return 0.0f;
        c *= c;
        return c * c * Gradient(offset, cx, cy, dx, dy);
    };
    return 70.0f * (corner(i, j, x0, y0) + corner(i + i1, j + j1, x1, y1) + corner(i + 1, j + 1, x2, y2));
}

float Noise::SingleCubic(uint8_t offset, float x, float y) const
{
    const int32_t x1 = FloorToInt(x), y1 = FloorToInt(y);
    const float xs = x - float(x1), ys = y - float(y1);
    const float* v = Values().Values;
    float rows[4];
    for (int r = 0; r < 4; r++) {
        const int32_t yi = y1 - 1 + r;
        rows[r] = CubicBlend(v[Hash256(offset, x1 - 1, yi)], v[Hash256(offset, x1, yi)], v[Hash256(offset, x1 + 1, yi)],
                             v[Hash256(offset, x1 + 2, yi)], xs);
    }
    // The blend can overshoot: inner values 1 with outer values -1 give 1.5 at t = 0.5, and both
    // passes together 2.25, which the factor brings back to 1.
    return CubicBlend(rows[0], rows[1], rows[2], rows[3], ys) * 0.44444445f;
}

float Noise::SingleWhite(float x, float y) const
{
    int32_t xi = std::bit_cast<int32_t>(x), yi = std::bit_cast<int32_t>(y);
    // Multiplication carries only upwards, so without this fold a difference in the high bits of
    // the float would never reach the low bits of the hash.
    xi ^= xi >> 16;
    yi ^= yi >> 16;
    return SeedHash(Seed, xi, yi);
}

float Noise::SingleCellular(float x, float y) const
{
    const int32_t xr = RoundToInt(x), yr = RoundToInt(y);
    const CellOffsetTable& offsets = CellOffsets();
    // With an infinite or NaN coordinate no distance is below this start value, so the result
    // comes from cell (0, 0) or is 999999.
    float best = 999999.0f;
    int32_t nearestX = 0, nearestY = 0;
    for (int32_t xi = xr - 1; xi <= xr + 1; xi++) {
        for (int32_t yi = yr - 1; yi <= yr + 1; yi++) {
            const uint8_t h = Hash256(0, xi, yi);
            const float d = CellDistanceOf(float(xi) - x + offsets.X[h] * Jitter, float(yi) - y + offsets.Y[h] * Jitter);
            if (d < best) {
                best = d;
                nearestX = xi;
                nearestY = yi;
            }
        }
    }
    switch (Result) {
    case NearestValue: return SeedHash(Seed, nearestX, nearestY);
    case Lookup: {
        // Nothing selects this result without a lookup generator; without one it gives 0.
        if (!LookupGenerator)
            return 0.0f;
        const uint8_t h = Hash256(0, nearestX, nearestY);
        // Get multiplies the point by that generator's own frequency. A chain of lookup generators
        // must not lead back here, or the calls never end.
        return LookupGenerator->Get(float(nearestX) + offsets.X[h] * Jitter, float(nearestY) + offsets.Y[h] * Jitter);
    }
    case NearestDistance: return best;
    default: return 0.0f;
    }
}

float Noise::SingleCellularTwoDistances(float x, float y) const
{
    const int32_t xr = RoundToInt(x), yr = RoundToInt(y);
    const CellOffsetTable& offsets = CellOffsets();
    const int32_t index0 = std::clamp(DistanceIndex0, 0, 3), index1 = std::clamp(DistanceIndex1, 0, 3);
    float d[4] = {999999.0f, 999999.0f, 999999.0f, 999999.0f};
    for (int32_t xi = xr - 1; xi <= xr + 1; xi++) {
        for (int32_t yi = yr - 1; yi <= yr + 1; yi++) {
            const uint8_t h = Hash256(0, xi, yi);
            const float n = CellDistanceOf(float(xi) - x + offsets.X[h] * Jitter, float(yi) - y + offsets.Y[h] * Jitter);
            // Runs downwards because each slot needs the old value of the one below. With index1 =
            // 1 and d = {1, 4}, n = 2 gives {1, 2} and n = 0.5 gives {0.5, 1}. Slots above index1
            // keep 999999, so index0 selects a real distance only up to index1.
            for (int32_t k = index1; k > 0; k--)
                d[k] = std::max(std::min(d[k], n), d[k - 1]);
            d[0] = std::min(d[0], n);
        }
    }
    switch (Result) {
    case SecondDistance: return d[index1];
    case DistanceSum: return d[index1] + d[index0];
    case DistanceDifference: return d[index1] - d[index0];
    case DistanceProduct: return d[index1] * d[index0];
    case DistanceRatio: return d[index0] / d[index1];
    default: return 0.0f;
    }
}

// Each octave multiplies the coordinates by Lacunarity and the amplitude by Gain. The permutation
// entry passed as offset makes the octaves hash differently. The first octave runs even if Octaves
// is 0, and Octaves must not exceed 512, the table's length. Fbm and Billow rely on
// FractalBounding matching the current octaves and gain.
template <typename Sample>
float Noise::FractalSum(float x, float y, Sample sample) const
{
    float amplitude = 1.0f;
    switch (Fractal) {
    case Fbm: {
        float sum = sample(Permutation[0], x, y);
        for (int i = 1; i < Octaves; i++) {
            x *= Lacunarity;
            y *= Lacunarity;
            amplitude *= Gain;
            sum += sample(Permutation[i], x, y) * amplitude;
        }
        return sum * FractalBounding;
    }
    case Billow: {
        float sum = std::fabs(sample(Permutation[0], x, y)) * 2.0f - 1.0f;
        for (int i = 1; i < Octaves; i++) {
            x *= Lacunarity;
            y *= Lacunarity;
            amplitude *= Gain;
            sum += (std::fabs(sample(Permutation[i], x, y)) * 2.0f - 1.0f) * amplitude;
        }
        return sum * FractalBounding;
    }
    default: { // Ridged
        // Peaks at 1 where the sample is 0; later octaves are subtracted, and FractalBounding is
        // not applied. With samples of 0, gain 0.5 and 3 octaves the result is 1 - 0.5 - 0.25 =
        // 0.25.
        float sum = 1.0f - std::fabs(sample(Permutation[0], x, y));
        for (int i = 1; i < Octaves; i++) {
            x *= Lacunarity;
            y *= Lacunarity;
            amplitude *= Gain;
            sum -= (1.0f - std::fabs(sample(Permutation[i], x, y))) * amplitude;
        }
        return sum;
    }
    }
}

float Noise::Get(float x, float y) const
{
    x *= Frequency;
    y *= Frequency;
    const bool knownFractal = Fractal >= Fbm && Fractal <= Ridged;
    auto value = [this](uint8_t o, float px, float py) { return SingleValue(o, px, py); };
    auto perlin = [this](uint8_t o, float px, float py) { return SinglePerlin(o, px, py); };
    auto simplex = [this](uint8_t o, float px, float py) { return SingleSimplex(o, px, py); };
    auto cubic = [this](uint8_t o, float px, float py) { return SingleCubic(o, px, py); };
    // Depends on the enum order: results up to NearestDistance need only the closest cell, later
    // ones the sorted distances.
    auto cellular = [&] { return Result <= NearestDistance ? SingleCellular(x, y) : SingleCellularTwoDistances(x, y); };
    switch (Kind) {
    case Value: return SingleValue(0, x, y);
    // A fractal kind with an unknown fractal mode gives the next kind's single result.
    case FractalValue: return knownFractal ? FractalSum(x, y, value) : SinglePerlin(0, x, y);
    case Perlin: return SinglePerlin(0, x, y);
    case FractalPerlin: return knownFractal ? FractalSum(x, y, perlin) : SingleSimplex(0, x, y);
    case Simplex: return SingleSimplex(0, x, y);
    case FractalSimplex: return knownFractal ? FractalSum(x, y, simplex) : cellular();
    case Cellular: return cellular();
    case White: return SingleWhite(x, y);
    case Cubic: return SingleCubic(0, x, y);
    case FractalCubic: return knownFractal ? FractalSum(x, y, cubic) : 0.0f;
    default: return 0.0f;
    }
}

} // namespace Tovin
