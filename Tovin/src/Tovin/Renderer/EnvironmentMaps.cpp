#include "Tovin/Renderer/EnvironmentMaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>

#include <fmt/format.h>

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

    namespace {

        // Round to nearest (ties up); below the half range's normal numbers zero, above it the largest finite
        // value, as the GPU's store of a clamped colour gives.
        uint16_t ToHalf(float value)
        {
            uint32_t bits = 0;
            std::memcpy(&bits, &value, 4);
            const uint32_t sign = (bits >> 16) & 0x8000u;
            const int32_t exponent = int32_t((bits >> 23) & 0xFFu) - 127 + 15;
            if (exponent <= 0)
                return uint16_t(sign);
            if (exponent >= 31)
                return uint16_t(sign | 0x7BFFu);
            const uint32_t mantissa = bits & 0x7FFFFFu;
            const uint32_t half = sign | (uint32_t(exponent) << 10) | (mantissa >> 13);
            return uint16_t(std::min(half + ((mantissa >> 12) & 1u), sign | 0x7BFFu));
        }

        // The image sampled as the linear sampler does: texel centres at half-texel offsets, edges clamped.
        // A sample writes one face texel, RGB and an alpha of 1.
        struct Bilinear {
            const float* Texels;
            uint32_t Width;
            int LastColumn, LastRow;
            float ScaleX, ScaleY;

            void Sample(float u, float v, uint16_t* out) const
            {
                // u and v lie in 0..1, so the positions are at least -0.5 and the truncation of one more is
                // the floor plus one.
                const float fx = u * ScaleX - 0.5f, fy = v * ScaleY - 0.5f;
                const int xi = int(fx + 1.0f) - 1, yi = int(fy + 1.0f) - 1;
                const float ax = fx - float(xi), ay = fy - float(yi);
                const int x0 = std::clamp(xi, 0, LastColumn), x1 = std::clamp(xi + 1, 0, LastColumn);
                const int y0 = std::clamp(yi, 0, LastRow), y1 = std::clamp(yi + 1, 0, LastRow);
                const float* a = Texels + (size_t(y0) * Width + x0) * 4;
                const float* b = Texels + (size_t(y0) * Width + x1) * 4;
                const float* c = Texels + (size_t(y1) * Width + x0) * 4;
                const float* d = Texels + (size_t(y1) * Width + x1) * 4;
                for (int channel = 0; channel < 3; channel++) {
                    const float upper = a[channel] + (b[channel] - a[channel]) * ax;
                    const float lower = c[channel] + (d[channel] - c[channel]) * ax;
                    out[channel] = ToHalf(std::min(upper + (lower - upper) * ay, 65000.0f));
                }
                out[3] = 0x3C00; // 1.0
            }
        };

        // Where a face texel samples the image: u by longitude, v by colatitude, both 0..1.
        struct Lookup {
            float U;
            float V;
        };

    } // namespace

    Buffer EquirectangularToCubeFaces(const float* rgba, uint32_t width, uint32_t height, uint32_t faceSize)
    {
        if (!rgba || width == 0 || height == 0 || faceSize == 0)
            return {};
        const float pi = std::numbers::pi_v<float>;
        const size_t texels = size_t(faceSize) * faceSize;
        // The four side faces are the +Z face turned about the up axis: they share its colatitudes, and their
        // longitudes are its own shifted by a quarter turn each. The bottom face mirrors the top one.
        std::vector<Lookup> side(texels), top(texels);
        for (uint32_t row = 0; row < faceSize; row++)
            for (uint32_t column = 0; column < faceSize; column++) {
                const float s = (float(column) + 0.5f) * 2.0f / float(faceSize) - 1.0f;
                const float t = (float(row) + 0.5f) * 2.0f / float(faceSize) - 1.0f;
                const float length = std::sqrt(s * s + t * t + 1.0f);
                side[size_t(row) * faceSize + column] = {std::atan2(1.0f, s) / (2.0f * pi) + 0.5f,
                                                          std::acos(std::clamp(-t / length, -1.0f, 1.0f)) / pi};
                top[size_t(row) * faceSize + column] = {std::atan2(t, s) / (2.0f * pi) + 0.5f,
                                                         std::acos(std::clamp(1.0f / length, -1.0f, 1.0f)) / pi};
            }
        Buffer faces;
        faces.Allocate(texels * 6 * 8);
        uint16_t* out = faces.As<uint16_t>();
        const Bilinear image{rgba, width, int(width) - 1, int(height) - 1, float(width), float(height)};
        // Faces +X, -X, +Y, -Y, +Z, -Z: the side faces' longitude shifts against +Z's.
        const float shifts[6] = {-0.25f, 0.25f, 0.0f, 0.0f, 0.0f, 0.5f};
        for (uint32_t face = 0; face < 6; face++) {
            if (face == 2) {
                for (size_t i = 0; i < texels; i++, out += 4)
                    image.Sample(top[i].U, top[i].V, out);
            } else if (face == 3) {
                // (s, -1, -t): the top face's longitude and colatitude mirrored.
                for (size_t i = 0; i < texels; i++, out += 4)
                    image.Sample(1.0f - top[i].U, 1.0f - top[i].V, out);
            } else {
                // Back into (0, 1], the range of the longitude the arc tangent gives.
                const float shift = shifts[face];
                for (size_t i = 0; i < texels; i++, out += 4) {
                    const float u = side[i].U + shift;
                    image.Sample(u - std::ceil(u) + 1.0f, side[i].V, out);
                }
            }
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
