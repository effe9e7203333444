#pragma once

#include <array>
#include <cmath>
#include <vector>

#include <glm/glm.hpp>

#include "Recording/VideoTestSupport.h"
#include "Tovin/Recording/FramePainter.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "Tovin/Scene/Components/CoreComponents.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {

// The painter's colour of a camera at world translation t: (frac|t.x|, frac|t.y|, frac|t.z|, 1).
inline std::array<float, 4> CameraColour(const glm::vec3& t)
{
    auto frac = [](float v) { return std::abs(v) - std::floor(std::abs(v)); };
    return {frac(t.x), frac(t.y), frac(t.z), 1.0f};
}

// The bytes the capture gives for that colour: trunc(v x 255.99).
inline std::array<uint8_t, 4> CameraBytes(const glm::vec3& t)
{
    const std::array<float, 4> colour = CameraColour(t);
    std::array<uint8_t, 4> bytes {};
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = uint8_t(colour[i] * 255.99f);
    return bytes;
}

// Fills each capture's final image with its camera's colour; with lost set, the capture has no final image.
class ScopedCameraPainter {
public:
    explicit ScopedCameraPainter(bool lost = false)
    {
        FramePainter::SetCameraPainterForTesting([lost](Image2D& image, Entity camera) {
            if (lost)
                return false;
            const glm::vec3 t = camera.GetScene()->GetWorldSpaceTransform(camera).Translation;
            const std::array<float, 4> colour = CameraColour(t);
            std::vector<uint16_t> halves(size_t(image.GetWidth()) * image.GetHeight() * 4);
            for (size_t i = 0; i < halves.size(); ++i)
                halves[i] = FloatToHalf(colour[i % 4]);
            image.CopyFromHostBuffer(Buffer(halves.data(), halves.size() * sizeof(uint16_t)));
            return true;
        });
    }
    ~ScopedCameraPainter() { FramePainter::SetCameraPainterForTesting(nullptr); }
};

inline Entity AddCamera(Scene& scene, const char* name, const glm::vec3& translation)
{
    Entity camera = scene.CreateEntity(name);
    camera.AddComponent<CameraComponent>();
    camera.GetComponent<TransformComponent>().Translation = translation;
    return camera;
}

// Whether every pixel of the tight RGBA8 rows is that colour.
inline bool AllPixels(const uint8_t* data, size_t pixels, const std::array<uint8_t, 4>& bytes)
{
    for (size_t p = 0; p < pixels; ++p)
        for (size_t c = 0; c < 4; ++c)
            if (data[p * 4 + c] != bytes[c])
                return false;
    return true;
}

} // namespace Tovin::Testing
