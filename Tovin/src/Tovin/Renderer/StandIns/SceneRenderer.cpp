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

// The frame data and draw lists are not built yet: this body keeps what each call hands over (the light
// buffers byte for byte, the draw lists of the frame) and records the frame calls (StandInRecorder); the
// flush records the passes over empty lists.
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

void SceneRenderer::BeginScene(const SceneRendererCamera& camera)
{
    StandInRecorder::Record("SceneRenderer::BeginScene");
    LatchResources();
    ApplyPendingResize();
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
    if (!m_Specification.Immediate)
        FlushDrawList();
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

bool SceneRenderer::MainLightCastsShadows() const
{
    const DirectionalLight& light = m_Frame.DirectionalLights[0];
    return !(light.Intensity == 0.0f) && light.CastShadows;
}

uint32_t SceneRenderer::SpotShadowCandidateCount() const { return 0; }
glm::uvec3 SceneRenderer::SpotShadowTile(uint32_t) const { return {0, 0, 0}; }

SceneRenderer::SkyboxState SceneRenderer::GetSkyboxState() const
{
    SkyboxState state;
    if (m_Frame.SceneEnvironment)
        state.Radiance = m_Frame.SceneEnvironment->RadianceMap;
    state.Intensity = m_Frame.EnvironmentIntensity;
    state.Lod = m_Frame.SkyboxLod;
    return state;
}

float SceneRenderer::GetCameraExposure() const { return m_Frame.Camera.Camera.GetExposure(); }

// No draw lists yet: the mesh passes draw nothing.
void SceneRenderer::DrawCascadeCasters(uint32_t, bool) {}
void SceneRenderer::DrawSpotCasters(uint32_t, bool) {}
bool SceneRenderer::HasRiggedSpotCasters(uint32_t) const { return false; }
void SceneRenderer::DrawDepthOnly(bool) {}
void SceneRenderer::DrawSelected(bool) {}
void SceneRenderer::DrawGeometry(GeometrySweep) {}
void SceneRenderer::UploadFrameData() {}
void SceneRenderer::UpdateStatistics() {}
void SceneRenderer::ResetFrame() {}

} // namespace Tovin
