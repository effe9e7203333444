#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include <glm/glm.hpp>

namespace Tovin::Data {

// A target's box in world space; rotation and scale are not applied.
struct MaskBox {
    glm::vec3 Center = glm::vec3(0.0f);
    glm::vec3 HalfExtents = glm::vec3(0.0f);
};

// One mask frame, captured on the caller's thread.
struct MaskFrameRequest {
    uint32_t FrameIndex = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    glm::mat4 ViewProjection = glm::mat4(1.0f); // standard depth
    std::vector<MaskBox> Boxes;
};

// Pixels x0 <= x < x1, y0 <= y < y1; empty when x0 == x1 or y0 == y1.
struct MaskRect {
    int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    bool operator==(const MaskRect&) const = default;
};

// Draws masks: black RGB images with each box's screen rectangle white. One per thread; with jitter on,
// each box's rectangle is scaled about its centre by a factor in [0.9, 1.1) drawn from the engine.
class MaskRasteriser {
public:
    explicit MaskRasteriser(uint32_t seed = NextSeed()) : m_Engine(seed) {}

    // The bounds of the box's projected corners in front of the camera, rounded outwards and clamped to
    // the image; empty when every corner is at or behind the camera plane.
    MaskRect Rectangle(const glm::mat4& viewProjection, const MaskBox& box, uint32_t width, uint32_t height, bool jitter);
    // Width x Height x 3 bytes, rows top first; valid until the next call.
    const std::vector<uint8_t>& Rasterise(const MaskFrameRequest& request, bool jitter);

    // A seed from the system's random device, or the test's fixed one.
    static uint32_t NextSeed();
    // A fixed seed for the rasterisers made after it (none: the random device again).
    static void SetSeedForTesting(std::optional<uint32_t> seed);

private:
    std::mt19937 m_Engine;
    std::vector<uint8_t> m_Buffer;
};

} // namespace Tovin::Data
