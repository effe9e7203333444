/*
 * Builds the renderer's resources once at construction, then tracks three things that take effect
 * later than the call that sets them: resource readiness, a new viewport size and the recorded 2D
 * passes. Readiness passes from a render command through an atomic flag into a plain latch, which
 * GetFinalPassImage checks before it touches the composite pass. SetViewportSize only stores the
 * size and marks it, and ApplyPendingResize rebuilds the targets. An immediate renderer holds its
 * 2D recording until RecordPending2DPasses runs it.
 */
#include "Tovin/Renderer/SceneRenderer.h"

#include <chrono>

#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/UniformBufferSet.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

SceneRenderer::SceneRenderer(const Ref<Scene>& scene, const SceneRendererSpecification& specification)
    : m_Scene(scene), m_Specification(specification)
{
    Init();
}

SceneRenderer::~SceneRenderer()
{
    m_Resources.BoneTransformStaging.Release();
}

void SceneRenderer::Init()
{
    const auto start = std::chrono::steady_clock::now();
    ApplySpecification();
    InitBuffers();
    InitBloom();
    InitShadows();
    InitDepthAndGeometry();
    InitScreenSpace();
    InitOverlays();
    StartResourceHandshake();
    m_Options.ReflectionOcclusionMethod = 0;
    // The macro's text is made from the option, here "0", and is set before InitAmbientOcclusion
    // runs.
    Renderer::SetGlobalMacroInShaders("__TV_REFLECTION_OCCLUSION_METHOD", fmt::format("{}", m_Options.ReflectionOcclusionMethod));
    InitAmbientOcclusion();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    TV_CORE_TRACE_TAG("Timer", "{0} - {1}ms", "SceneRenderer::Init", float(micros) / 1000.0f);
}

void SceneRenderer::StartResourceHandshake()
{
    // A thread that runs render commands itself sets the flag at once, as an immediate renderer does. (A
    // command run inline would also drop the only reference of a renderer still being constructed.)
    if (m_Specification.Immediate || RendererDetail::t_InlineSubmission) {
        m_ResourcesReady = true;
        return;
    }
    // The captured Ref keeps the renderer alive until the command has run, even if its owner lets
    // go first.
    Renderer::Submit([instance = Ref<SceneRenderer>(this)]() mutable { instance->m_ResourcesReady = true; });
}

bool SceneRenderer::LatchResources()
{
    // Once latched, the answer stays true and the shared flag is not loaded again.
    if (!m_ResourcesCreated && m_ResourcesReady.load())
        m_ResourcesCreated = true;
    return m_ResourcesCreated;
}

void SceneRenderer::SetScene(const Ref<Scene>& scene) { m_Scene = scene; }

void SceneRenderer::SetViewportSize(uint32_t width, uint32_t height)
{
    // The scaled size is truncated, not rounded: a width of 101 at scale 0.5 gives 50. Two window
    // sizes that scale to the same pixels therefore cause no rebuild.
    const uint32_t w = uint32_t(float(width) * m_Specification.RenderScale);
    const uint32_t h = uint32_t(float(height) * m_Specification.RenderScale);
    if (w == m_Width && h == m_Height)
        return;
    // A zero side is stored too: the flush then only clears, and the rebuild waits for a drawable size.
    m_InvWidth = 1.0f / float(w);
    m_InvHeight = 1.0f / float(h);
    m_Width = w;
    m_Height = h;
    m_NeedsResize = true;
}

bool SceneRenderer::ApplyPendingResize()
{
    // The result says whether the size is drawable, not whether a rebuild happened. With a zero
    // side m_NeedsResize stays set, so the rebuild is still due when a real size arrives.
    if (m_Width == 0 || m_Height == 0)
        return false;
    if (m_NeedsResize) {
        m_NeedsResize = false;
        ResizeTargets();
    }
    return true;
}

Ref<Image2D> SceneRenderer::GetFinalPassImage()
{
    if (!m_ResourcesCreated) {
        TV_WARN("No Resources Created");
        return nullptr;
    }
    return m_Resources.CompositeRenderPass->GetOutput(0);
}

void SceneRenderer::Record2DPasses(std::function<void()> record)
{
    if (!m_Specification.Immediate) {
        record();
        return;
    }
    // Only one recording is held, so a second call before it runs replaces the first.
    m_Pending2DPasses = std::move(record);
}

void SceneRenderer::RecordPending2DPasses()
{
    if (!m_Pending2DPasses)
        return;
    // The member is emptied before the call, so a recording that calls Record2DPasses again leaves
    // its new one pending instead of having it cleared afterwards.
    std::function<void()> record = std::move(m_Pending2DPasses);
    m_Pending2DPasses = nullptr;
    record();
}

const Ref<Framebuffer>& SceneRenderer::GetExternalCompositeFramebuffer() const { return m_Resources.CompositingFramebuffer; }

} // namespace Tovin
