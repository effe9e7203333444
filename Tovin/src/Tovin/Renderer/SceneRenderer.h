#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Camera.h"
#include "Tovin/Renderer/DebugRenderer.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/SceneRenderer/DrawLists.h"
#include "Tovin/Renderer/SceneRenderer/FrameData.h"
#include "Tovin/Renderer/SceneRenderer/PostProcessParams.h"
#include "Tovin/Renderer/SceneRenderer/SceneRendererResources.h"
#include "Tovin/Renderer/SceneRenderer/SceneRendererSettings.h"
#include "Tovin/Renderer/SceneRenderer/ScreenSpaceParams.h"
#include "Tovin/Renderer/SceneRenderer/StaticCullCache.h"
#include "Tovin/Renderer/SceneRenderer/StaticSubmitRun.h"
#include "Tovin/Scene/LightEnvironment.h"

namespace Tovin {

class Framebuffer;
class Image2D;
class ImageView;
class Texture2D;
class TextureCube;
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

// Draws a scene into its final image ("SceneComposite" colour 0): 3D draw lists between BeginScene and
// EndScene, then two Renderer2D (world space and screen space) that draw onto the "Compositing" target.
// Every GPU object is made by the constructor (Init). All calls on the owner's thread; a queued renderer
// draws only once the render thread has run its set-up (the first BeginScene after that).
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
    DebugRenderer& GetDebugRenderer() { return *m_DebugRenderer; }
    const SceneRendererResources& GetResources() const { return m_Resources; }
    const Ref<Renderer2D>& GetRenderer2D() const { return m_Renderer2D; }
    const Ref<Renderer2D>& GetScreenSpaceRenderer2D() const { return m_ScreenSpaceRenderer2D; }
    const glm::mat4& GetScreenSpaceProjectionMatrix() const { return m_ScreenSpaceProjection; }
    const Ref<Framebuffer>& GetExternalCompositeFramebuffer() const;

    // Null allowed.
    void SetScene(const Ref<Scene>& scene);
    const Ref<Scene>& GetScene() const { return m_Scene; }

    // Multiplied by the render scale; a change marks the size-dependent targets for resizing. A zero side is
    // kept (frames then only clear) and the targets wait for a drawable size.
    void SetViewportSize(uint32_t width, uint32_t height);
    uint32_t GetViewportWidth() const { return m_Width; }
    uint32_t GetViewportHeight() const { return m_Height; }
    bool NeedsResize() const { return m_NeedsResize; }
    // Set once the render thread has run the set-up, then latched by BeginScene.
    bool AreResourcesCreated() const { return m_ResourcesCreated; }

    void BeginScene(const SceneRendererCamera& camera);
    // Flushes unless immediate; an immediate renderer's owner calls FlushDrawList itself.
    void EndScene();
    // Records the frame's passes over the lists (inline when immediate), submits them and empties the lists.
    void FlushDrawList();

    // The submit functions file instances into the frame's draw lists (between BeginScene and EndScene); the
    // override material is kept on the entry, selected instances are keyed apart and drawn into the mask.
    void SubmitStaticMesh(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                          const Ref<MaterialTable>& materialTable, const glm::mat4& transform,
                          const Ref<Material>& overrideMaterial = nullptr, bool selected = false);
    // A submesh index the source lacks is not drawn (one error).
    void SubmitMesh(const Ref<Mesh>& mesh, const Ref<MeshSource>& meshSource, uint32_t submeshIndex,
                    const Ref<MaterialTable>& materialTable, const glm::mat4& transform,
                    const std::vector<glm::mat4>& boneTransforms, const Ref<Material>& overrideMaterial = nullptr,
                    bool selected = false);
    void SubmitPhysicsDebugMesh(const Ref<Mesh>& mesh, const Ref<MeshSource>& meshSource, uint32_t submeshIndex,
                                const glm::mat4& transform, bool simpleCollider);
    void SubmitPhysicsStaticDebugMesh(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                                      const glm::mat4& transform, bool simpleCollider);
    // A null material takes the simple-collider material.
    void SubmitPhysicsStaticDebugMeshWithMaterial(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                                                  const glm::mat4& transform, const Ref<Material>& material);

    // This frame's blocks and lists: filled by BeginScene and the submit functions, emptied by the flush (an
    // immediate renderer keeps them until its owner flushes). The lists are read with every submission so far
    // filed.
    const SceneFrameData& GetFrameData() const { return m_FrameData; }
    const SceneDrawLists& GetDrawLists()
    {
        FileStaticSubmitRun();
        return m_DrawLists;
    }

    // The final composited image of the last frame; null, with the warning "No Resources Created", before
    // its resources exist.
    Ref<Image2D> GetFinalPassImage();
    // GPU time of the last frame, ms.
    float GetGPUTime() const { return m_Statistics.GpuTimeMs; }

    // The frame's 2D passes (the prepare step ends its two Renderer2D scenes in `record`), drawn over the
    // composite: a queued renderer, whose EndScene has flushed, records them at once; an immediate one keeps
    // them for its next FlushDrawList, which records them right after its own passes on the flushing thread
    // (inline). A second call before that flush replaces the first, whose frame is never drawn.
    void Record2DPasses(std::function<void()> record);

private:
    void RecordPending2DPasses();
    std::function<void()> m_Pending2DPasses; // an immediate frame's, until its flush

private:
    void Init();
    void ApplySpecification();
    void InitBuffers();
    void InitBloom();
    void InitShadows();
    void InitDepthAndGeometry();
    void InitScreenSpace();
    void InitOverlays();
    void InitAmbientOcclusion();
    void StartResourceHandshake();
    // BeginScene: true once the render thread reported the set-up (latched).
    bool LatchResources();
    // BeginScene: rebuilds the size-dependent targets when the size changed; false while a side is 0.
    bool ApplyPendingResize();
    void ResizeTargets();
    void ResizeHierarchicalDepth();
    void ResizePreIntegration();
    void ResizeAmbientOcclusion();
    void ResizeReflections();
    void ResizeBloom();
    // The flush's passes, in recording order.
    void RecordPasses();
    void ClearRenderPass(const Ref<RenderPass>& renderPass, bool explicitClear);
    void ClearPass();
    void DirShadowMapPass();
    void SpotShadowMapPass();
    void DepthPrePass();
    void LightCullingPass();
    void SkyboxPass();
    void GeometryPass();
    void CompositePass();
    // What the passes read of the frame's data and draw lists.
    enum class GeometrySweep { Static, Dynamic, Rigged };
    struct SkyboxState {
        Ref<TextureCube> Radiance; // null: the black cube
        float Intensity = 0.0f;
        float Lod = 1.0f;
    };
    bool MainLightCastsShadows() const;
    uint32_t SpotShadowCandidateCount() const;
    glm::uvec3 SpotShadowTile(uint32_t candidate) const; // x, y, size in texels
    SkyboxState GetSkyboxState() const;
    float GetCameraExposure() const;
    void DrawCascadeCasters(uint32_t cascade, bool rigged);
    // Non-rigged casters (static, then dynamic) or the rigged ones of one spot candidate's list.
    void DrawSpotCasters(uint32_t candidate, bool rigged);
    bool HasRiggedSpotCasters(uint32_t candidate) const;
    void DrawDepthOnly(bool rigged);
    void DrawSelected(bool rigged);
    void DrawGeometry(GeometrySweep sweep);
    void UploadFrameData();
    void UpdateStatistics();
    void ResetFrame();
    static void RebuildMipViews(std::vector<Ref<ImageView>>& views, const Ref<Texture2D>& texture, const std::string& name);

public:
    static uint32_t ShadowMapSizeFor(uint32_t resolution);

private:
    Ref<Scene> m_Scene;
    SceneRendererSpecification m_Specification;
    Ref<Renderer2D> m_Renderer2D;
    Ref<Renderer2D> m_ScreenSpaceRenderer2D;
    Ref<DebugRenderer> m_DebugRenderer;
    SceneRendererResources m_Resources;
    SceneRendererOptions m_Options;
    SSRParams m_SSRParams;
    GTAOConstants m_GTAOConstants;
    glm::mat4 m_ScreenSpaceProjection = glm::mat4(1.0f);
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    float m_InvWidth = 0.0f;
    float m_InvHeight = 0.0f;
    bool m_NeedsResize = false;
    bool m_InScene = false;
    std::atomic<bool> m_ResourcesReady = false; // written once by the render thread
    bool m_ResourcesCreated = false;
    float m_LineWidth = 2.0f;
    BloomSettings m_BloomSettings;
    DOFSettings m_DOFSettings;
    SMAASettings m_SMAASettings;
    float m_Opacity = 1.0f;
    DrawStatistics m_Statistics;

    // Per-frame data and draw lists (SceneRendererFrame.cpp, SceneRendererSubmit.cpp, SceneRendererDraws.cpp).
    ShadowCulling GetShadowCulling() const;
    CullVolumes StaticCullVolumes() const;
    const InstanceList* SpotCasterList(const DrawKey& key, uint32_t candidate) const;
    SceneFrameData m_FrameData;
    SceneDrawLists m_DrawLists;
    std::array<TexelRect, ShadowCascadeCount> m_CascadeCasterRects{}; // the flush's, before the upload takes the rows
    std::shared_ptr<SceneDrawLists> m_PassLists; // read by this frame's queued draw commands; filled by the flush
    std::vector<uint32_t> m_ObjectIndexes;  // the upload's, moved into its command
    std::vector<glm::mat4> m_BoneStaging;   // the upload's, moved into its command
    std::shared_ptr<UploadStaging> m_UploadStaging = std::make_shared<UploadStaging>(); // where they come back
    std::vector<glm::mat4> m_SubmitBones;   // one submission's skinning matrices
    SubmeshMaterial m_LastMaterial;          // the last material handle looked up this frame (0: none yet)
    // What the last static submission's slot resolved to this frame, by the versions of the tables it read
    // (0: no caller's table): a run of one mesh's submissions looks its tables up once.
    struct StaticMaterialChoice {
        uint64_t TableVersion = 0, MeshTableVersion = 0;
        uint32_t Slot = 0;
        SubmeshMaterial Material; // Handle 0: nothing kept
    };
    StaticMaterialChoice m_StaticMaterial;
    MeshDrawEntry m_SubmitFields;            // the entry fields of the last submissions, kept to spare
    StaticEntryFields m_SubmitStaticFields;  // reference counting; emptied by the flush
    BoxSphere m_SubmitBox;                   // the last submitted submesh's box and its sphere part
    StaticCullCache m_StaticCulling;         // numbers the static submissions' culling inputs and volumes
    StaticSubmitRun m_StaticSubmitRun;       // the static submissions waiting to be filed as one block
    // Files the waiting static submissions; the run stays open for more of its kind.
    void FileStaticSubmitRun()
    {
        if (m_StaticSubmitRun.Count)
            FileStaticSubmitRunRows();
    }
    void FileStaticSubmitRunRows();
    // A run's opener was filed into an entry, which then holds its objects (held), or the run keeps them.
    void KeepStaticRunObjects(bool held, const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                              const Ref<MaterialTable>& materialTable, const Ref<Material>& overrideMaterial);
    void ReleaseStaticRunObjects();
    // A static submission that does not repeat the run's: files the run, then files this one's submeshes
    // through the tables and opens a run of its own where it can.
    [[gnu::noinline]] void SubmitStaticMeshAlone(const Ref<StaticMesh>& staticMesh, const Ref<MeshSource>& meshSource,
                                                 const Ref<MaterialTable>& materialTable, const glm::mat4& transform,
                                                 const Ref<Material>& overrideMaterial, bool selected);

    // Screen-space passes (SceneRendererScreenSpace.cpp), recorded by the flush after the depth pre-pass and
    // the geometry pass.
    // BeginScene: the ambient-occlusion composite and the reflections read the image the denoiser ends in, and
    // the reflections' walk may climb the whole hierarchical depth.
    void PrepareScreenSpaceInputs();
    void HierarchicalDepthPass();
    void PreIntegrationPass();
    void GTAOPrefilterDepthsPass();
    void GTAOPass();
    void GTAODenoisePass();
    void AOCompositePass();
    void PreConvolutionPass(); // nothing without screen-space reflections
    void SSRPass();
    void SSRCompositePass();
    GtaoDenoiseParams m_GTAODenoiseParams; // rewritten by each frame's denoise pass

    // Outline, bloom, depth of field, overlays and anti-aliasing (SceneRendererPost.cpp), in recording order.
    void JumpFloodPass();
    void BloomComputePass();
    bool BloomChainRecorded() const; // at least four bloom mips
    void DepthOfFieldPass();         // onto the final image
    void JumpFloodCompositePass();
    void SelectionWireframePass();
    void ColliderWireframePass();
    void AnimationDebugPass();
    void SMAAPass(); // in place on the final image
    JumpFloodParams m_JumpFloodParams;
    BloomParams m_BloomParams;
    SmaaEdgeParams m_SmaaEdgeParams;
    SmaaBlendParams m_SmaaBlendParams;
};

} // namespace Tovin
