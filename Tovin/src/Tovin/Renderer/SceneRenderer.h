#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Camera.h"
#include "Tovin/Renderer/DebugRenderer.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/SceneRenderer/SceneRendererSettings.h"
#include "Tovin/Scene/LightEnvironment.h"

namespace Tovin {

class Framebuffer;
class Image2D;
class Material;
class MaterialTable;
class Mesh;
class MeshSource;
class RenderCommandBuffer;
class RenderPass;
class Scene;
class StaticMesh;

// What BeginScene draws from: the scene camera's projections and exposure, the view matrix and the
// perspective parameters (FOV in radians).
struct SceneRendererCamera {
    Tovin::Camera Camera;
    glm::mat4 ViewMatrix = glm::mat4(1.0f);
    float Near = 0.1f;
    float Far = 1000.0f;
    float FOV = 0.0f;
};

// Draws a scene into its final image: 3D draw lists between BeginScene and EndScene, and two Renderer2D
// (world space and screen space) that draw into the 2D target framebuffer. Main thread.
//
// Until the scene renderer's passes exist, a temporary body keeps every call (GetRecordedFrame and the
// submission lists) and draws nothing; its GPU time is 0.
class SceneRenderer : public RefCounted {
public:
    // Each light buffer has room for this many lights after its 16-byte head.
    static constexpr uint32_t MaxLights = 1024;

    explicit SceneRenderer(const Ref<Scene>& scene = nullptr,
                           const SceneRendererSpecification& specification = SceneRendererSpecification());
    ~SceneRenderer() override;

    // Shadow-cascade settings, written directly by the owner.
    float CascadeSplitLambda = 0.99f; // weight of the logarithmic against the uniform split
    float CascadeFarOffset = 0.0f;    // added to each cascade's far plane
    float CascadeNearOffset = 0.0f;   // each cascade's near plane
    float CascadeOriginBlend = 0.0f;  // blend of the camera translation towards the origin before the split

    const SceneRendererSpecification& GetSpecification() const { return m_Specification; }
    SceneRendererOptions& GetOptions() { return m_Options; }
    // Settings records; callers change fields directly (scripts read and write them by name).
    BloomSettings& GetBloomSettings() { return m_BloomSettings; }
    DOFSettings& GetDOFSettings() { return m_DOFSettings; }
    SMAASettings& GetSMAASettings() { return m_SMAASettings; }
    GTAOConstants& GetGTAOConstants() { return m_GTAOConstants; }
    SSRParams& GetSSRParams() { return m_SSRParams; }
    float GetOpacity() const { return m_Opacity; }
    void SetOpacity(float opacity) { m_Opacity = opacity; }
    const DrawStatistics& GetStatistics() const { return m_Statistics; }
    DebugRenderer& GetDebugRenderer() { return m_DebugRenderer; }
    const Ref<Renderer2D>& GetRenderer2D() const { return m_Renderer2D; }
    const Ref<Renderer2D>& GetScreenSpaceRenderer2D() const { return m_ScreenSpaceRenderer2D; }
    const glm::mat4& GetScreenSpaceProjectionMatrix() const { return m_ScreenSpaceProjection; }
    const Ref<Framebuffer>& GetExternalCompositeFramebuffer() const;

    // Null allowed.
    void SetScene(const Ref<Scene>& scene);
    const Ref<Scene>& GetScene() const { return m_Scene; }

    // Multiplied by the render scale; a change marks the size-dependent targets for resizing.
    void SetViewportSize(uint32_t width, uint32_t height);
    uint32_t GetViewportWidth() const { return m_ViewportWidth; }
    uint32_t GetViewportHeight() const { return m_ViewportHeight; }

    void BeginScene(const SceneRendererCamera& camera);
    void EndScene();

    void SubmitStaticMesh(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                          const Ref<MaterialTable>& materialTable, const glm::mat4& transform,
                          const Ref<MaterialTable>& overrideMaterialTable = nullptr, bool flag = false);
    void SubmitMesh(const Ref<Mesh>& mesh, const Ref<MeshSource>& meshSource, uint32_t submeshIndex,
                    const Ref<MaterialTable>& materialTable, const glm::mat4& transform,
                    const std::vector<glm::mat4>& boneTransforms,
                    const Ref<MaterialTable>& overrideMaterialTable = nullptr, bool flag = false);
    void SubmitPhysicsDebugMesh(const Ref<Mesh>& mesh, const Ref<MeshSource>& meshSource, uint32_t submeshIndex,
                                const glm::mat4& transform, bool flag);
    void SubmitPhysicsStaticDebugMesh(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                                      const glm::mat4& transform, bool flag);

    // The final composited image of the last frame; null, with the warning "No Resources Created", before
    // its resources exist.
    Ref<Image2D> GetFinalPassImage();
    // GPU time of the last frame, ms.
    float GetGPUTime() const { return 0.0f; }

    // What the temporary body kept of the current frame (cleared by BeginScene).
    struct StaticMeshSubmission {
        Ref<StaticMesh> Mesh;
        Ref<MeshSource> Source;
        Ref<MaterialTable> Materials;
        glm::mat4 Transform;
    };
    struct MeshSubmission {
        Ref<Tovin::Mesh> Mesh;
        Ref<MeshSource> Source;
        uint32_t SubmeshIndex;
        Ref<MaterialTable> Materials;
        glm::mat4 Transform;
        std::vector<glm::mat4> BoneTransforms;
    };
    struct RecordedFrame {
        uint32_t BeginSceneCount = 0;
        uint32_t EndSceneCount = 0;
        SceneRendererCamera Camera;
        std::vector<StaticMeshSubmission> StaticMeshes;
        std::vector<MeshSubmission> Meshes;
        uint32_t PhysicsDebugSubmissions = 0;
        // The light buffers as BeginScene filled them: the count, then the records byte for byte.
        std::array<DirectionalLight, 4> DirectionalLights;
        std::vector<uint8_t> PointLightData;
        std::vector<uint8_t> SpotLightData;
        Ref<Environment> SceneEnvironment;
        float EnvironmentIntensity = 0.0f;
        float SkyboxLod = 0.0f;
    };
    const RecordedFrame& GetRecordedFrame() const { return m_Frame; }
    // Test switch: the final image stays null, as before the renderer's resources exist.
    void SetFinalImageAvailable(bool available) { m_FinalImageAvailable = available; }

private:
    Ref<Scene> m_Scene;
    SceneRendererSpecification m_Specification;
    SceneRendererOptions m_Options;
    SSRParams m_SSRParams;
    GTAOConstants m_GTAOConstants;
    BloomSettings m_BloomSettings;
    DOFSettings m_DOFSettings;
    SMAASettings m_SMAASettings;
    float m_Opacity = 1.0f;
    DrawStatistics m_Statistics;
    DebugRenderer m_DebugRenderer;
    Ref<Renderer2D> m_Renderer2D;
    Ref<Renderer2D> m_ScreenSpaceRenderer2D;
    glm::mat4 m_ScreenSpaceProjection = glm::mat4(1.0f);
    uint32_t m_ViewportWidth = 0;
    uint32_t m_ViewportHeight = 0;
    bool m_NeedsResize = false;
    bool m_FinalImageAvailable = true;
    Ref<Image2D> m_FinalImage;
    Ref<Framebuffer> m_CompositeFramebuffer;
    Ref<RenderPass> m_ClearPass;
    Ref<RenderCommandBuffer> m_CommandBuffer;
    RecordedFrame m_Frame;
};

} // namespace Tovin
