#include "Tovin/Renderer/SceneRenderer/FrameData.h"

#include <algorithm>
#include <cstring>

#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {

template <typename Block, typename Record>
void FillLightBlock(Block& block, const std::vector<Record>& lights, const char* kind, uint32_t capacity)
{
    const uint32_t count = uint32_t(std::min<size_t>(lights.size(), capacity));
    if (lights.size() > capacity)
        TV_CORE_WARN_TAG("Renderer", "SceneRenderer: {} {}, {} drawn", lights.size(), kind, count);
    block.LightCount = count;
    if (count)
        std::memcpy(block.Lights, lights.data(), count * sizeof(Record));
}

} // namespace

CameraBlock ComputeCameraBlock(const glm::mat4& p, const glm::mat4& view)
{
    CameraBlock block;
    block.ViewProjection = p * view;
    block.InverseView = glm::inverse(view);
    block.InverseProjection = glm::inverse(p);
    block.InverseViewProjection = block.InverseView * block.InverseProjection;
    block.Projection = p;
    block.View = view;
    block.NdcToViewScale = {2.0f / p[0][0], -2.0f / p[1][1]};
    block.NdcToViewOffset = {-(1.0f - p[2][0]) / p[0][0], (1.0f + p[2][1]) / p[1][1]};
    const float depthScale = p[2][2] * (-p[3][2]) < 0.0f ? -p[2][2] : p[2][2];
    block.DepthLinearize = {-p[3][2], depthScale};
    block.TanHalfFov = {1.0f / p[0][0], 1.0f / p[1][1]};
    return block;
}

ScreenBlock ComputeScreenBlock(uint32_t width, uint32_t height)
{
    const float w = float(width), h = float(height);
    return {{1.0f / w, 1.0f / h}, {w, h}, {2.0f / w, 2.0f / h}, {float(width / 2), float(height / 2)}};
}

glm::mat4 ComputeScreenProjection(uint32_t width, uint32_t height)
{
    glm::mat4 projection(0.0f);
    projection[0][0] = 2.0f / float(width);
    projection[1][1] = 2.0f / float(height);
    projection[2][2] = -1.0f;
    projection[3][0] = -1.0f;
    projection[3][1] = -1.0f;
    projection[3][3] = 1.0f;
    return projection;
}

SceneBlock ComputeSceneBlock(const DirectionalLightRecord& mainLight, const glm::mat4& inverseView, float environmentIntensity)
{
    SceneBlock block;
    block.MainLightDirection = mainLight.Direction;
    block.MainLightShadowAmount = mainLight.ShadowAmount;
    block.MainLightRadiance = mainLight.Radiance;
    block.MainLightIntensity = mainLight.Intensity;
    block.CameraPosition = glm::vec3(inverseView[3]);
    block.EnvironmentIntensity = environmentIntensity;
    return block;
}

void FillPointLightBlock(PointLightBlock& block, const std::vector<PointLightRecord>& lights)
{
    FillLightBlock(block, lights, "point lights", MaxPointLights);
}

void FillSpotLightBlock(SpotLightBlock& block, const std::vector<SpotLightRecord>& lights)
{
    FillLightBlock(block, lights, "spot lights", MaxSpotLights);
}

} // namespace Tovin
