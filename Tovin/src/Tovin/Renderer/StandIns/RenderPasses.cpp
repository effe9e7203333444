#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/TextureCube.h"

// The swap-chain pass, the full-screen quad and the sky's compute pass are not built yet: each call is
// recorded (StandInRecorder) and nothing is drawn.
namespace Tovin {

using StandIns::StandInRecorder;

void Renderer::BeginSwapChainRenderPass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                        bool explicitClear)
{
    TV_CORE_VERIFY(commandBuffer);
    TV_CORE_VERIFY(pipeline);
    StandInRecorder::Record(fmt::format("Renderer::BeginSwapChainRenderPass {} {}",
                                        pipeline->GetSpecification().DebugName, explicitClear ? "clear" : "load"));
}

void Renderer::SubmitFullscreenQuad(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline,
                                    const Ref<Material>& material)
{
    StandInRecorder::Record("Renderer::SubmitFullscreenQuad " + pipeline->GetSpecification().DebugName);
}

void Renderer::EndRenderPass(const Ref<RenderCommandBuffer>& commandBuffer)
{
    StandInRecorder::Record("Renderer::EndRenderPass");
}

Ref<TextureCube> Renderer::CreatePreethamSky(float turbidity, float azimuth, float inclination)
{
    StandInRecorder::Record(fmt::format("Renderer::CreatePreethamSky {} {} {}", turbidity, azimuth, inclination));
    TextureSpecification specification;
    specification.Format = ImageFormat::RGBA32F;
    specification.DebugName = "PreethamSky";
    specification.GenerateMips = false;
    return Ref<TextureCube>::Create(specification);
}

} // namespace Tovin
