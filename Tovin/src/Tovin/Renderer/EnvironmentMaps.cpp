#include "Tovin/Renderer/EnvironmentMaps.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>

#include <fmt/format.h>
#include <glm/gtc/packing.hpp>

#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/TextureImporter.h"

// Image-based lighting: an equirectangular HDR image becomes a radiance cube with roughness-filtered mips and a
// small irradiance cube; the procedural sky writes a radiance cube directly. Each pass records into a command
// buffer of its own and is submitted at once, so the passes run on the render thread in this order.
namespace Tovin {

std::vector<EnvironmentMipStep> EnvironmentMipFilterSteps(uint32_t resolution)
{
    const uint32_t mipCount = CalculateMipCount(resolution, resolution);
    const float step = 1.0f / std::max(1.0f, float(mipCount) - 1.0f);
    std::vector<EnvironmentMipStep> steps;
    for (uint32_t mip = 1; mip < mipCount; mip++)
        steps.push_back({mip, float(mip) * step, std::max(1u, ((resolution >> mip) + 31) >> 5)});
    return steps;
}

namespace EnvironmentMaps {

    uint32_t PackFaceSize(uint32_t sourceHeight, uint32_t maxResolution)
    {
        uint32_t size = 1;
        while (size * 2 <= sourceHeight / 2)
            size *= 2;
        return std::clamp(size, 32u, std::max(32u, maxResolution));
    }

    Buffer EquirectangularToCubeFaces(const float* rgba, uint32_t width, uint32_t height, uint32_t faceSize)
    {
        if (!rgba || width == 0 || height == 0 || faceSize == 0)
            return {};
        Buffer faces;
        faces.Allocate(uint64_t(faceSize) * faceSize * 6 * 8);
        auto* out = faces.As<uint16_t>();
        const float inverseSize = 2.0f / float(faceSize);
        const float pi = std::numbers::pi_v<float>;
        const auto texel = [&](int x, int y) {
            return rgba + (size_t(std::clamp(y, 0, int(height) - 1)) * width + size_t(std::clamp(x, 0, int(width) - 1))) * 4;
        };
        for (uint32_t face = 0; face < 6; face++)
            for (uint32_t row = 0; row < faceSize; row++)
                for (uint32_t column = 0; column < faceSize; column++) {
                    const float s = (float(column) + 0.5f) * inverseSize - 1.0f;
                    const float t = (float(row) + 0.5f) * inverseSize - 1.0f;
                    float x, y, z;
                    switch (face) {
                    case 0: x = 1.0f, y = -t, z = -s; break;
                    case 1: x = -1.0f, y = -t, z = s; break;
                    case 2: x = s, y = 1.0f, z = t; break;
                    case 3: x = s, y = -1.0f, z = -t; break;
                    case 4: x = s, y = -t, z = 1.0f; break;
                    default: x = -s, y = -t, z = -1.0f; break;
                    }
                    const float length = std::sqrt(x * x + y * y + z * z);
                    const float u = std::atan2(z, x) / (2.0f * pi) + 0.5f;
                    const float v = std::acos(std::clamp(y / length, -1.0f, 1.0f)) / pi;
                    // Texel centres sit at half-texel offsets, as the linear sampler has them.
                    const float fx = u * float(width) - 0.5f, fy = v * float(height) - 0.5f;
                    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
                    const float ax = fx - float(x0), ay = fy - float(y0);
                    const float* a = texel(x0, y0);
                    const float* b = texel(x0 + 1, y0);
                    const float* c = texel(x0, y0 + 1);
                    const float* d = texel(x0 + 1, y0 + 1);
                    for (int channel = 0; channel < 3; channel++) {
                        const float top = a[channel] + (b[channel] - a[channel]) * ax;
                        const float bottom = c[channel] + (d[channel] - c[channel]) * ax;
                        *out++ = glm::packHalf1x16(std::min(top + (bottom - top) * ay, 65000.0f));
                    }
                    *out++ = glm::packHalf1x16(1.0f);
                }
        return faces;
    }

} // namespace EnvironmentMaps

namespace {

    constexpr uint32_t IrradianceSize = 32;

    Ref<TextureCube> MakeCube(uint32_t size, const std::string& name)
    {
        TextureSpecification specification;
        specification.Format = ImageFormat::RGBA16F;
        specification.Width = specification.Height = size;
        specification.SamplerWrap = SamplerWrapMode::Repeat;
        specification.SamplerFilter = SamplerFilterMode::Linear;
        specification.GenerateMips = true;
        specification.Storage = true;
        specification.DebugName = name;
        return Ref<TextureCube>::Create(specification);
    }

    // One compute pass on its own command buffer: Begin opens it, Finish ends and submits it.
    class EnvironmentPass {
    public:
        EnvironmentPass(const std::string& shaderName, const std::string& passName, bool bindSamplers)
            : m_Shader(Renderer::GetShaderLibrary()->Get(shaderName))
        {
            ComputePassSpecification specification;
            specification.Pipeline = PipelineCompute::Create(m_Shader);
            specification.DebugName = passName;
            m_Pass = ComputePass::Create(specification);
            if (bindSamplers) {
                m_Pass->SetInput("r_DefaultSampler", Renderer::GetLinearSampler());
                m_Pass->SetInput("r_PointSampler", Renderer::GetPointSampler());
                m_Pass->SetInput("r_LinearSampler", Renderer::GetLinearSampler());
            }
            m_CommandBuffer = RenderCommandBuffer::Create(1, passName + "-Compute", false);
            m_CommandBuffer->Begin();
            Renderer::BeginComputePass(m_CommandBuffer, m_Pass);
        }

        Ref<Material> NewMaterial() const { return Material::Create(m_Shader, ""); }

        void Dispatch(const Ref<Material>& material, const glm::uvec3& groups, Buffer push = {})
        {
            Renderer::DispatchCompute(m_CommandBuffer, m_Pass, material, groups, push);
        }

        // The next dispatch sees this one's writes.
        void Barrier()
        {
            Renderer::Submit([commandBuffer = m_CommandBuffer]() { commandBuffer->GetActiveCommandList()->commitBarriers(); });
        }

        void Finish()
        {
            Renderer::EndComputePass(m_CommandBuffer, m_Pass);
            m_CommandBuffer->End();
            m_CommandBuffer->Submit();
        }

    private:
        Ref<Shader> m_Shader;
        Ref<ComputePass> m_Pass;
        Ref<RenderCommandBuffer> m_CommandBuffer;
    };

    void WarnSmallResolution(uint32_t resolution)
    {
        if (resolution < 32)
            TV_CORE_WARN_TAG("Renderer", "Environment map resolution {0} is below 32; the maps stay empty", resolution);
    }

    // The source image, or null when the file cannot be read or decoded. The file is decoded here rather than by
    // the texture, which would stand its error image in for a missing file.
    Ref<Texture2D> LoadSource(const std::string& filepath)
    {
        TextureSpecification specification;
        specification.Format = ImageFormat::RGBA;
        specification.SamplerWrap = SamplerWrapMode::Repeat;
        specification.SamplerFilter = SamplerFilterMode::Linear;
        specification.GenerateMips = false;
        specification.Storage = false;
        specification.DebugName = "EnvEquirect";
        Buffer pixels = TextureImporter::ToBufferFromFile(std::filesystem::path(filepath), specification.Format,
                                                          specification.Width, specification.Height);
        if (!pixels.Data)
            return nullptr;
        Ref<Texture2D> texture = Ref<Texture2D>::Create(specification, pixels);
        pixels.Release();
        if (!texture->GetImage() || !texture->GetImage()->GetTexture())
            return nullptr;
        return texture;
    }

    void ConvertToCube(const Ref<Texture2D>& source, const Ref<TextureCube>& cube, const std::string& passName, uint32_t resolution)
    {
        EnvironmentPass pass("EquirectangularToCubeMap", passName, true);
        Ref<Material> material = pass.NewMaterial();
        material->SetTexture("u_EquirectangularTex", source);
        material->SetTextureCube("o_CubeMap", cube);
        const uint32_t groups = EnvironmentFaceGroups(resolution);
        pass.Dispatch(material, {groups, groups, 6});
        pass.Finish();
    }

} // namespace

std::pair<Ref<TextureCube>, Ref<TextureCube>> Renderer::CreateEnvironmentMap(const std::string& filepath)
{
    const RendererConfig& config = GetConfig();
    if (!config.ComputeEnvironmentMaps)
        return {GetBlackCubeTexture(), GetBlackCubeTexture()};
    Ref<Texture2D> source = LoadSource(filepath);
    if (!source) {
        TV_CORE_ERROR("Failed to load environment map: {}", filepath);
        return {GetBlackCubeTexture(), GetBlackCubeTexture()};
    }
    const uint32_t resolution = config.EnvironmentMapResolution;
    WarnSmallResolution(resolution);
    Ref<TextureCube> unfiltered = MakeCube(resolution, "EnvUnfiltered");
    ConvertToCube(source, unfiltered, "EquirectToCubeMap", resolution);
    return FilterEnvironmentMap(unfiltered);
}

std::pair<Ref<TextureCube>, Ref<TextureCube>> Renderer::FilterEnvironmentMap(const Ref<TextureCube>& unfiltered)
{
    const RendererConfig& config = GetConfig();
    const uint32_t resolution = unfiltered->GetWidth();
    unfiltered->GenerateMips();
    // Mip 0 of the filtered cube is the sharp image; its other mips are filtered below.
    Ref<TextureCube> filtered = MakeCube(resolution, "EnvFiltered");
    {
        Ref<RenderCommandBuffer> commandBuffer = RenderCommandBuffer::Create(1, "EnvironmentCopy", false);
        commandBuffer->Begin();
        CopyImage(commandBuffer, unfiltered->GetImage(), filtered->GetImage());
        commandBuffer->End();
        commandBuffer->Submit();
    }

    {
        EnvironmentPass pass("EnvironmentMipFilter", "EnvironmentMipFilter", true);
        for (const EnvironmentMipStep& step : EnvironmentMipFilterSteps(resolution)) {
            ImageViewSpecification view;
            view.Image = filtered->GetImage();
            view.BaseMip = step.Mip;
            view.MipCount = 1;
            view.BaseLayer = 0;
            view.LayerCount = 6;
            view.Dimension = rhi::TextureDimension::TextureCube;
            view.DebugName = fmt::format("EnvMipFilter-Output-Mip{}", step.Mip);
            Ref<Material> material = pass.NewMaterial();
            material->SetImageView("outputTexture", Ref<ImageView>::Create(view));
            material->SetTextureCube("inputTexture", unfiltered);
            pass.Dispatch(material, {step.Groups, step.Groups, 6}, Buffer(&step.Roughness, sizeof(float)));
            pass.Barrier();
        }
        pass.Finish();
    }

    Ref<TextureCube> irradiance = MakeCube(IrradianceSize, "IrradianceMap");
    {
        EnvironmentPass pass("EnvironmentIrradiance", "EnvironmentIrradiance", true);
        Ref<Material> material = pass.NewMaterial();
        material->SetTextureCube("o_IrradianceMap", irradiance);
        material->SetTextureCube("u_RadianceMap", filtered);
        const uint32_t samples = config.IrradianceMapComputeSamples;
        pass.Dispatch(material, {1, 1, 6}, Buffer(&samples, sizeof(samples)));
        pass.Finish();
    }
    irradiance->GenerateMips();
    return {filtered, irradiance};
}

Ref<TextureCube> Renderer::CreatePreethamSky(float turbidity, float azimuth, float inclination)
{
    const uint32_t resolution = GetConfig().EnvironmentMapResolution;
    WarnSmallResolution(resolution);
    Ref<TextureCube> cube = MakeCube(resolution, "PreethamSky");
    EnvironmentPass pass("PreethamSky", "PreethamSky", false);
    Ref<Material> material = pass.NewMaterial();
    material->SetTextureCube("o_CubeMap", cube);
    const float push[3] = {turbidity, azimuth, inclination};
    const uint32_t groups = EnvironmentFaceGroups(resolution);
    pass.Dispatch(material, {groups, groups, 6}, Buffer(push, sizeof(push)));
    pass.Finish();
    cube->GenerateMips();
    return cube;
}

} // namespace Tovin
