#include "Tovin/Renderer/SceneRenderer.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Core/Log.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Scene/Scene.h"

// The scene renderer's passes are not built yet: this body keeps what each call hands over (the light
// buffers byte for byte, the draw lists of the frame), records the frame calls (StandInRecorder) and draws
// no 3D. Its final image is colour 0 of a framebuffer at the viewport size, cleared every frame, that its
// two Renderer2D draw into; without a started renderer there is none.
namespace Tovin {

using StandIns::StandInRecorder;

namespace {

// The light buffer layout: a 16-byte head whose first u32 is the count, then the records.
template <typename Light>
void FillLightBuffer(std::vector<uint8_t>& buffer, const std::vector<Light>& lights)
{
    const size_t count = std::min<size_t>(lights.size(), SceneRenderer::MaxLights);
    // Same size as the last frame: resized without filling, then overwritten whole.
    buffer.resize(16 + count * sizeof(Light));
    std::fill_n(buffer.begin(), 16, uint8_t(0));
    const uint32_t count32 = uint32_t(count);
    std::memcpy(buffer.data(), &count32, sizeof(count32));
    if (count > 0)
        std::memcpy(buffer.data() + 16, lights.data(), count * sizeof(Light));
}

} // namespace

SceneRenderer::SceneRenderer(const Ref<Scene>& scene, const SceneRendererSpecification& specification)
    : m_Scene(scene), m_Specification(specification)
{
    if (Renderer::IsInitialized()) {
        m_Renderer2D = Ref<Renderer2D>::Create();
        m_ScreenSpaceRenderer2D = Ref<Renderer2D>::Create();
        m_CommandBuffer = RenderCommandBuffer::Create(0, "SceneRenderer");
    }
    m_ViewportWidth = uint32_t(float(specification.ViewportWidth) * specification.RenderScale);
    m_ViewportHeight = uint32_t(float(specification.ViewportHeight) * specification.RenderScale);
}

SceneRenderer::~SceneRenderer() = default;

const Ref<Framebuffer>& SceneRenderer::GetExternalCompositeFramebuffer() const { return m_CompositeFramebuffer; }

void SceneRenderer::SetScene(const Ref<Scene>& scene)
{
    StandInRecorder::Record(scene ? "SceneRenderer::SetScene " + scene->GetName() : "SceneRenderer::SetScene null");
    m_Scene = scene;
}

void SceneRenderer::SetViewportSize(uint32_t width, uint32_t height)
{
    width = uint32_t(float(width) * m_Specification.RenderScale);
    height = uint32_t(float(height) * m_Specification.RenderScale);
    StandInRecorder::Record(fmt::format("SceneRenderer::SetViewportSize {} {}", width, height));
    if (width == m_ViewportWidth && height == m_ViewportHeight)
        return;
    m_ViewportWidth = width;
    m_ViewportHeight = height;
    m_NeedsResize = true;
    if (width > 0 && height > 0)
        m_ScreenSpaceProjection = glm::ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f);
}

void SceneRenderer::BeginScene(const SceneRendererCamera& camera)
{
    StandInRecorder::Record("SceneRenderer::BeginScene");
    m_NeedsResize = false;
    // The lists keep their room from the last frame.
    m_Frame.BeginSceneCount++;
    m_Frame.EndSceneCount = 0;
    m_Frame.StaticMeshes.clear();
    m_Frame.Meshes.clear();
    m_Frame.PhysicsDebugSubmissions = 0;
    m_Frame.Camera = camera;
    if (!m_Scene) {
        m_Frame.DirectionalLights = {};
        m_Frame.PointLightData.clear();
        m_Frame.SpotLightData.clear();
        m_Frame.SceneEnvironment = nullptr;
        m_Frame.EnvironmentIntensity = 0.0f;
        m_Frame.SkyboxLod = 0.0f;
        return;
    }
    LightEnvironment& lights = m_Scene->GetLightEnvironment();
    m_Frame.DirectionalLights = lights.DirectionalLights;
    FillLightBuffer(m_Frame.PointLightData, lights.PointLights);
    FillLightBuffer(m_Frame.SpotLightData, lights.SpotLights);
    // The prepare step's sky; a scene it has not gathered yet has none.
    const SceneSkyComponent* sky = m_Scene->GetSceneEntity().TryGetComponent<SceneSkyComponent>();
    m_Frame.SceneEnvironment = sky ? sky->Environment : nullptr;
    m_Frame.EnvironmentIntensity = sky ? sky->Intensity : 0.0f;
    m_Frame.SkyboxLod = sky ? sky->SkyboxLod : 1.0f;
}

void SceneRenderer::EndScene()
{
    StandInRecorder::Record("SceneRenderer::EndScene");
    m_Frame.EndSceneCount++;
    if (!m_CommandBuffer || !m_FinalImageAvailable)
        return;
    const uint32_t width = std::max(m_ViewportWidth, 1u), height = std::max(m_ViewportHeight, 1u);
    if (!m_CompositeFramebuffer || m_CompositeFramebuffer->GetWidth() != width || m_CompositeFramebuffer->GetHeight() != height) {
        // Cleared once here; the 2D passes that follow load what is there.
        FramebufferSpecification specification;
        specification.Width = width;
        specification.Height = height;
        specification.Attachments = {ImageFormat::RGBA16F, ImageFormat::DEPTH32FSTENCIL8UINT};
        specification.ClearColor = {0.0f, 0.0f, 0.0f, 1.0f};
        specification.ClearColorOnLoad = false;
        specification.ClearDepthOnLoad = false;
        specification.Transfer = true; // the recording tests paint it
        specification.DebugName = "SceneRenderer-Composite";
        m_CompositeFramebuffer = Framebuffer::Create(specification);
        m_ClearPass = RenderPass::Create({m_CompositeFramebuffer, "SceneRenderer-Clear"});
        m_FinalImage = m_CompositeFramebuffer->GetImage(0);
    }
    m_CommandBuffer->Begin();
    Renderer::BeginRenderPass(m_CommandBuffer, m_ClearPass, true);
    Renderer::EndRenderPass(m_CommandBuffer);
    m_CommandBuffer->End();
    m_CommandBuffer->Submit();
}

void SceneRenderer::SubmitStaticMesh(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                                     const Ref<MaterialTable>& materialTable, const glm::mat4& transform,
                                     const Ref<MaterialTable>&, bool)
{
    m_Frame.StaticMeshes.push_back({staticMesh, meshSource, materialTable, transform});
}

void SceneRenderer::SubmitMesh(const Ref<Mesh>& mesh, const Ref<MeshSource>& meshSource, uint32_t submeshIndex,
                               const Ref<MaterialTable>& materialTable, const glm::mat4& transform,
                               const std::vector<glm::mat4>& boneTransforms, const Ref<MaterialTable>&, bool)
{
    m_Frame.Meshes.push_back({mesh, meshSource, submeshIndex, materialTable, transform, boneTransforms});
}

void SceneRenderer::SubmitPhysicsDebugMesh(const Ref<Mesh>&, const Ref<MeshSource>&, uint32_t, const glm::mat4&, bool)
{
    m_Frame.PhysicsDebugSubmissions++;
}

void SceneRenderer::SubmitPhysicsStaticDebugMesh(const Ref<StaticMesh>&, const Ref<MeshSource>&, const glm::mat4&, bool)
{
    m_Frame.PhysicsDebugSubmissions++;
}

Ref<Image2D> SceneRenderer::GetFinalPassImage()
{
    if (!m_FinalImageAvailable) {
        TV_CORE_WARN_TAG("Renderer", "No Resources Created");
        return nullptr;
    }
    if (!m_FinalImage)
        TV_CORE_WARN_TAG("Renderer", "No Resources Created");
    return m_FinalImage;
}

} // namespace Tovin
