#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/KeyCodes.h"
#include "Tovin/Core/Layer.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {

class AssetPack;
struct PerformanceTimers;
class KeyPressedEvent;
class Material;
class MouseButtonPressedEvent;
class Pipeline;
class RenderCommandBuffer;
class Renderer2D;
class Scene;
class SceneRenderer;

// The player's only layer: opens the project, runs its start scene, draws it and the overlay every
// frame, copies the final image onto the swap chain and performs the scene switches the scene asks for.
// Main thread.
class RuntimeLayer : public Layer {
public:
    explicit RuntimeLayer(const std::filesystem::path& projectDirectory);
    ~RuntimeLayer() override;

    void OnAttach() override;
    void OnDetach() override;
    void OnUpdate(Timestep ts) override;
    void OnEvent(Event& event) override;

    // Loads the scene from the active asset manager and makes it the layer's (and the scripts') scene; it
    // neither stops the previous scene nor starts this one. Nothing changes when the pack lacks the scene.
    void LoadScene(AssetHandle handle);

    const Ref<Scene>& GetScene() const { return m_Scene; }
    const Ref<SceneRenderer>& GetSceneRenderer() const { return m_SceneRenderer; }
    const Ref<Renderer2D>& GetRenderer2D() const { return m_Renderer2D; }
    const Ref<AssetPack>& GetAssetPack() const { return m_AssetPack; }
    const Ref<Pipeline>& GetCompositePipeline() const { return m_CompositePipeline; }
    const Ref<RenderCommandBuffer>& GetCommandBuffer() const { return m_CommandBuffer; }
    const glm::mat4& GetScreenProjection() const { return m_ScreenProjection; }
    bool IsShowingStatistics() const { return m_ShowStatistics; }
    size_t GetPendingTransitionCount() const { return m_PendingTransitions.size(); }

protected:
    // What the overlay reads of the application and the window, so tests can replace it: seconds since
    // start, the last frame time (seconds), the performance timers and the window's key state.
    virtual float GetApplicationTime() const;
    // The time the version line fades by: the scene's under a fixed step per frame, else the application's.
    float GetOverlayTime() const;
    virtual float GetApplicationFrameTime() const;
    virtual PerformanceTimers GetApplicationTimers() const;
    virtual bool IsKeyDown(KeyCode key) const;

private:
    void OpenProject();
    void OnScenePlay();
    void QueueSceneTransition(AssetHandle handle);
    // Stops the current scene and runs the target, loaded first: a target missing from the pack leaves the
    // current scene running.
    void PerformSceneTransition(AssetHandle handle);
    void InstallSceneCallbacks();

    bool OnKeyPressed(KeyPressedEvent& event);
    bool OnMouseButtonPressed(MouseButtonPressedEvent& event) { return false; }

    // Overlay (RuntimeOverlay.cpp).
    void SampleOverlayTimings(Timestep ts);
    void UpdateScreenProjection(uint32_t width, uint32_t height);
    void DrawOverlay();
    void DrawStatistics();
    void DrawNetworkStatus();
    void DrawOverlayText(const std::string& text, const glm::vec2& position, const glm::vec4& color, float size,
                         bool dropShadow);

    // Released in reverse order: the pending transitions first, the scene last.
    Ref<Scene> m_Scene;
    Ref<SceneRenderer> m_SceneRenderer;
    Ref<Renderer2D> m_Renderer2D;
    Ref<RenderCommandBuffer> m_CommandBuffer;
    Ref<Pipeline> m_CompositePipeline;
    Ref<Material> m_CompositeMaterial;
    Ref<AssetPack> m_AssetPack;
    std::filesystem::path m_ProjectDirectory;
    std::vector<std::function<void()>> m_PendingTransitions;

    // Overlay state.
    glm::mat4 m_ScreenProjection = glm::mat4(1.0f);
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    uint32_t m_FramesPerSecond = 0;
    float m_FrameRateTimer = 0.0f;
    float m_StatisticsTimer = 0.0f;
    float m_MainThreadWorkTime = 0.0f;
    float m_MainThreadWaitTime = 0.0f;
    float m_RenderThreadWorkTime = 0.0f;
    float m_RenderThreadWaitTime = 0.0f;
    float m_GPUWaitTime = 0.0f;
    float m_ScriptUpdateTime = 0.0f;
    float m_PhysicsTime = 0.0f;
    float m_FrameTime = 0.0f;
    float m_CPUTime = 0.0f;
    float m_GPUTime = 0.0f;
    float m_VersionTextLifetime = 8.0f;
    bool m_ShowStatistics = false;
    uint64_t m_UpdatedFrames = 0; // frames updated since the layer attached
};

} // namespace Tovin
