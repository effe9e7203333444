/*
 * Projects each box through the view-projection matrix and paints its screen rectangle white into
 * one reused RGB buffer. Rasterise clears the frame, then asks Rectangle for one pixel range per
 * box and fills it row by row; overlapping boxes merge. Jitter draws come from the instance's own
 * engine, while the test seed is shared by the process and is read only when NextSeed runs.
 */
#include "Tovin/Recording/MaskRaster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace Tovin::Data {

namespace {
// -1 stands for no fixed seed; the 64-bit type leaves every 32-bit seed, 0 included, a valid
// value.
std::atomic<int64_t> s_TestSeed = -1;
}

uint32_t MaskRasteriser::NextSeed()
{
    const int64_t seed = s_TestSeed;
    if (seed >= 0)
        return uint32_t(seed);
    std::random_device device;
    return device();
}

void MaskRasteriser::SetSeedForTesting(std::optional<uint32_t> seed) { s_TestSeed = seed ? int64_t(*seed) : -1; }

MaskRect MaskRasteriser::Rectangle(const glm::mat4& m, const MaskBox& box, uint32_t width, uint32_t height, bool jitter)
{
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool any = false;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
        const glm::vec4 clip = m * glm::vec4(box.Center + sign * box.HalfExtents, 1.0f);
        // Dividing by a negative w would mirror the corner to the wrong side of the image, and
        // zero cannot be divided by.
        if (clip.w <= 0.0f)
            continue;
        const float sx = (clip.x / clip.w * 0.5f + 0.5f) * float(width);
        // Clip y points up and rows count down: y = 1 gives row 0, y = -1 gives the image height.
        const float sy = (1.0f - (clip.y / clip.w * 0.5f + 0.5f)) * float(height);
        minX = std::min(minX, sx), maxX = std::max(maxX, sx);
        minY = std::min(minY, sy), maxY = std::max(maxY, sy);
        any = true;
    }
    if (!any)
        return {};
    float t = 1.0f;
    // The shift keeps 24 bits, which a float holds exactly, so the quotient stays below 1. A box
    // with no corner in front has returned already and uses up no draw.
    if (jitter)
        t = 0.9f + 0.2f * (float(m_Engine() >> 8) / float(1u << 24));
    const float cx = (minX + maxX) / 2.0f, hx = (maxX - minX) / 2.0f * t;
    const float cy = (minY + maxY) / 2.0f, hy = (maxY - minY) / 2.0f * t;
    // Clamped as floats first, so a corner just in front of the camera cannot overflow the conversion.
    const auto clampTo = [](float v, uint32_t limit) { return std::isnan(v) ? 0 : int32_t(std::clamp(v, 0.0f, float(limit))); };
    return {clampTo(std::floor(cx - hx), width), clampTo(std::floor(cy - hy), height),
            clampTo(std::ceil(cx + hx), width), clampTo(std::ceil(cy + hy), height)};
}

const std::vector<uint8_t>& MaskRasteriser::Rasterise(const MaskFrameRequest& request, bool jitter)
{
    const size_t size = size_t(request.Width) * request.Height * 3;
    // The buffer grows but never shrinks, so after a smaller frame its size() exceeds Width x
    // Height x 3 and the tail holds old pixels.
    if (m_Buffer.size() < size)
        m_Buffer.resize(size);
    std::memset(m_Buffer.data(), 0, size);
    for (const MaskBox& box : request.Boxes) {
        const MaskRect rect = Rectangle(request.ViewProjection, box, request.Width, request.Height, jitter);
        for (int32_t y = rect.Y0; y < rect.Y1; ++y)
            std::memset(m_Buffer.data() + (size_t(y) * request.Width + rect.X0) * 3, 255, size_t(rect.X1 - rect.X0) * 3);
    }
    return m_Buffer;
}

} // namespace Tovin::Data
