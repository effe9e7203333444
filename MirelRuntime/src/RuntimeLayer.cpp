/*
 * Opens the project and its asset pack, plays the start scene and puts each frame on the swap
 * chain. OnAttach loads the scene before it builds the renderers that need it, then starts the
 * scene. Each OnUpdate syncs assets, updates and renders the scene, draws the overlay, composites
 * the final image and only then runs the queued scene switches. The scene, the script engine and
 * the scene renderer must agree on the current scene, so switching and detaching update all three
 * in a fixed order.
 */
#include "RuntimeLayer.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Application/Application.h"
#include "Tovin/Application/LaunchSwitches.h"
#include "Tovin/Application/Window.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Core/Events/KeyEvent.h"
#include "Tovin/Core/Events/MouseEvent.h"
#include "Tovin/Core/Input.h"
#include "Tovin/Core/KeyCodes.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/StringUtils.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Net/Client.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Project/ProjectSerializer.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/SwapChain.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

namespace {

SceneRendererSpecification RuntimeSceneRendererSpecification()
{
    SceneRendererSpecification specification;
    specification.RenderScale = 1.0f;
    specification.ReservedFlag0 = false;
    specification.ReservedFlag1 = true;
    specification.ReservedFlag2 = true;
    specification.RendererFlagMode = 2;
    specification.ShadowResolution = 3;
    specification.AOOverride = true;
    specification.AOOverrideMode = 1;
    specification.AOMode = 2;
    specification.SSRMode = 0;
    specification.ReservedFlag3 = true;
    specification.EnableSMAA = true;
    specification.NumShadowCascades = 2;
    specification.EnableEdgeDetection = false;
    specification.EnableJumpFlood = false;
    // The size starts at zero because OnUpdate passes the window's size to the renderer before the
    // scene draws.
    specification.ViewportWidth = 0;
    specification.ViewportHeight = 0;
    specification.Immediate = false;
    return specification;
}

// Yields null when the active manager is of another type. Both callers treat that like a scene
// missing from the pack.
Ref<RuntimeAssetManager> GetRuntimeAssetManager()
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    return Ref<RuntimeAssetManager>(dynamic_cast<RuntimeAssetManager*>(manager.Raw()));
}

} // namespace

RuntimeLayer::RuntimeLayer(const std::filesystem::path& projectDirectory) : m_ProjectDirectory(projectDirectory) {}

// Defaulted here rather than in the header, which only forward-declares the types its Ref members
// point to; here they are complete.
RuntimeLayer::~RuntimeLayer() = default;

void RuntimeLayer::OnAttach()
{
    // Must come first: the scene renderer below is created with m_Scene, which OpenProject sets or
    // else stops the player.
    OpenProject();

    m_SceneRenderer = Ref<SceneRenderer>::Create(m_Scene, RuntimeSceneRendererSpecification());
    m_SceneRenderer->GetOptions().ShowGrid = false;
    m_SceneRenderer->CascadeSplitLambda = 0.92f;
    m_SceneRenderer->CascadeNearOffset = -5.0f;
    m_SceneRenderer->CascadeFarOffset = 5.0f;
    m_SceneRenderer->CascadeOriginBlend = 0.0f;

    Renderer2DSpecification renderer2DSpecification;
    // The overlay does not go straight to the window; DrawOverlay points this renderer at the
    // scene renderer's composite framebuffer.
    renderer2DSpecification.SwapChainTarget = false;
    renderer2DSpecification.MaxQuads = 5000;
    renderer2DSpecification.MaxLines = 1000;
    m_Renderer2D = Ref<Renderer2D>::Create(renderer2DSpecification);
    m_Renderer2D->SetLineWidth(2.0f);

    // Describes the window's swap-chain framebuffer to the pipeline; nothing draws into it directly.
    FramebufferSpecification framebufferSpecification;
    framebufferSpecification.DebugName = "RuntimeSwapchainCompositeDummyFB";
    framebufferSpecification.Width = 1;
    framebufferSpecification.Height = 1;
    framebufferSpecification.Scale = 1.0f;
    framebufferSpecification.ClearColor = {0.0f, 0.0f, 0.0f, 1.0f};
    framebufferSpecification.DepthClearValue = 0.0f;
    FramebufferTextureSpecification colorAttachment(ImageFormat::RGBA);
    colorAttachment.Blend = true;
    colorAttachment.BlendMode = FramebufferBlendMode::SrcAlphaOneMinusSrcAlpha;
    framebufferSpecification.Attachments = {colorAttachment};
    framebufferSpecification.Samples = 1;
    framebufferSpecification.SwapChainTarget = true;

    {
        PipelineSpecification pipelineSpecification;
        pipelineSpecification.Shader = Renderer::GetShaderLibrary()->Get("TexturePass");
        pipelineSpecification.TargetFramebuffer = Framebuffer::Create(framebufferSpecification);
        pipelineSpecification.Layout = {
            {ShaderDataType::Float3, "a_Position"},
            {ShaderDataType::Float2, "a_TexCoord"},
        };
        pipelineSpecification.Topology = PrimitiveTopology::Triangles;
        pipelineSpecification.BackfaceCulling = false;
        // The framebuffer has a single colour attachment and the pass draws one fullscreen quad,
        // so there is no depth to test or write.
        pipelineSpecification.DepthTest = false;
        pipelineSpecification.DepthWrite = false;
        pipelineSpecification.Wireframe = false;
        pipelineSpecification.LineWidth = 1.0f;
        pipelineSpecification.DebugName = "RuntimeSwapchainComposite";
        m_CompositePipeline = Ref<Pipeline>::Create(pipelineSpecification);
    }

    m_CompositeMaterial = Ref<Material>::Create(m_CompositePipeline->GetShader(), "");
    // The sampler is set once; OnUpdate sets the texture beside it on each frame that has a final
    // image.
    m_CompositeMaterial->Set("u_Sampler", Renderer::GetLinearSampler());

    m_CommandBuffer = RenderCommandBuffer::Create(0, "RuntimeLayer", false);

    OnScenePlay();
}

void RuntimeLayer::OpenProject()
{
    Ref<Project> project = Ref<Project>::Create();
    const std::filesystem::path projectFile = m_ProjectDirectory / "Project.tdat";
    std::string damage;
    ProjectSerializer(project).Deserialize(projectFile, &damage);
    // A project file that cannot be read leaves no start scene to look for: the player stops on that
    // reason rather than on a scene it could never find.
    if (project->Config.ProjectDirectory.empty()) {
        // Deserialize may leave the reason blank, so the file's presence picks the message: an
        // existing file could not be opened, otherwise there is none.
        if (damage.empty())
            damage = std::filesystem::exists(projectFile) ? "the file cannot be opened" : "the file does not exist";
        TV_CORE_VERIFY(false, "Project file '{}' cannot be read: {}", projectFile.string(), damage);
    }

    const std::filesystem::path packPath = project->Config.ProjectDirectory / project->Config.AssetDirectory / "AssetPack.tap";
    m_AssetPack = AssetPack::Load(packPath);
    TV_CORE_VERIFY(m_AssetPack, "Asset pack '{}' could not be loaded", packPath.string());

    // Must precede LoadScene, which reaches the asset manager through the active project.
    Project::SetActiveRuntime(project, m_AssetPack);

    Buffer appBinary = m_AssetPack->ReadAppBinary();
    ScriptEngine& scripts = ScriptEngine::GetMutable();
    // Called even for an empty binary. A load error is logged below but is not fatal: the project
    // still opens, without its scripts.
    scripts.LoadProjectAssemblyRuntime(appBinary);
    // Said once here; the scenes then only name the scripts they cannot run.
    if (appBinary.Size > 0) {
        if (const std::string error = scripts.GetProjectAssemblyLoadError(); !error.empty())
            TV_CORE_ERROR_TAG("Scripting", "The script assembly in asset pack '{}' could not be loaded: {}; no script "
                              "of the project runs", packPath.string(), error);
    }
    // Released by hand, and only after the engine has been given the bytes and the size has been
    // tested above.
    appBinary.Release();

    AssetHandle startScene = project->Config.StartScene;
    // Zero means that no scene was chosen: a value of 42 replaces the project's start scene with
    // asset 42, while 0 keeps it.
    if (const uint64_t chosen = LaunchSwitches::StartSceneFromEnvironment())
        startScene = AssetHandle(chosen);
    LoadScene(startScene);
    // LoadScene reports nothing itself. Since m_Scene is null until the first successful load, a
    // null here means that this load failed.
    TV_CORE_VERIFY(m_Scene, "Start scene {} not found in asset pack '{}'", uint64_t(startScene), packPath.string());
}

void RuntimeLayer::LoadScene(AssetHandle handle)
{
    Ref<RuntimeAssetManager> manager = GetRuntimeAssetManager();
    Ref<Scene> scene = manager ? manager->LoadScene(handle).As<Scene>() : nullptr;
    if (!scene)
        return;
    m_Scene = scene;
    // During OpenProject the scene renderer does not exist yet, so this first call hands the
    // script engine a null one; OnScenePlay repeats the call once it has been created.
    InstallSceneCallbacks();
}

// Ties the current scene to this layer and the script engine to the current scene and renderer. It
// has to run again whenever m_Scene or m_SceneRenderer changes. The callback captures a bare this,
// so the scene must not ask for a transition once the layer is gone; OnDetach stops the scene and
// drops it before that.
void RuntimeLayer::InstallSceneCallbacks()
{
    m_Scene->SetSceneTransitionCallback([this](AssetHandle handle) { QueueSceneTransition(handle); });
    ScriptEngine& engine = ScriptEngine::GetMutable();
    engine.SetSceneContext(m_Scene);
    engine.SetSceneRenderer(m_SceneRenderer);
}

void RuntimeLayer::OnScenePlay()
{
    // Repeated before the start, so that scripts running in OnRuntimeStart find the scene
    // renderer, which was null when the scene was loaded.
    InstallSceneCallbacks();
    m_Scene->OnRuntimeStart();
}

// Only records the request. The scene makes it through its callback, possibly from inside its own
// update, and switching there would stop and release the scene while its code is still running.
// OnUpdate performs the switch at the end of the frame.
void RuntimeLayer::QueueSceneTransition(AssetHandle handle)
{
    m_PendingTransitions.push_back([this, handle]() { PerformSceneTransition(handle); });
}

void RuntimeLayer::PerformSceneTransition(AssetHandle handle)
{
    Ref<RuntimeAssetManager> manager = GetRuntimeAssetManager();
    Ref<Scene> next = manager ? manager->LoadScene(handle).As<Scene>() : nullptr;
    if (!next) {
        TV_CORE_ERROR_TAG("Scene", "Scene transition to {} failed: scene not in asset pack", uint64_t(handle));
        return;
    }
    // The old scene stops while the script engine and the renderer still refer to it. The new one
    // starts only after both have been moved over, so its start code never meets the previous
    // scene. Unlike LoadScene, this also has to tell the scene renderer, which already exists and
    // holds the old scene.
    m_Scene->OnRuntimeStop();
    m_Scene = next;
    InstallSceneCallbacks();
    m_SceneRenderer->SetScene(m_Scene);
    m_Scene->OnRuntimeStart();
}

void RuntimeLayer::OnUpdate(Timestep ts)
{
    if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
        manager->SyncWithAssetThread();

    SampleOverlayTimings(ts);

    // The size is read once per frame and given to the renderer, the scene and the overlay's
    // projection, so all three agree even while the window is being resized.
    const auto [width, height] = Application::Get().GetWindow().GetSize();
    m_SceneRenderer->SetViewportSize(width, height);
    m_Scene->OnViewportResize(0, 0, width, height);
    UpdateScreenProjection(width, height);

    m_Scene->OnUpdateRuntime(ts);
    m_Scene->OnRenderRuntime(m_SceneRenderer);
    // Has to follow the scene's rendering, to lie on top of it, and precede the composite below,
    // to reach the window in the same frame.
    DrawOverlay();
    // A line to follow the run by (scripts/run shows it as "frame N of M").
    if (++m_UpdatedFrames % 30 == 0)
        TV_CORE_TRACE_TAG("Runtime", "Frame {}", m_UpdatedFrames);

    // There may be no final image. The swap-chain pass is then still begun and ended, but with its
    // last argument true and without the quad, and the material keeps its earlier texture.
    Ref<Image2D> finalImage = m_SceneRenderer->GetFinalPassImage();
    if (finalImage)
        m_CompositeMaterial->SetImage("u_Texture", finalImage);
    m_CommandBuffer->Begin();
    Renderer::BeginSwapChainRenderPass(m_CommandBuffer, m_CompositePipeline, !finalImage);
    if (finalImage)
        Renderer::SubmitFullscreenQuad(m_CommandBuffer, m_CompositePipeline, m_CompositeMaterial);
    Renderer::EndRenderPass(m_CommandBuffer);
    m_CommandBuffer->End();
    // The function holds its own reference to the command buffer, which therefore stays alive
    // however late it runs. The swap chain is looked up inside it, so the semaphore is read at
    // submission and not during recording; it must be set before RT_Submit.
    Renderer::Submit([commandBuffer = m_CommandBuffer]() {
        if (SwapChain* swapChain = Renderer::GetWindowSwapChain())
            commandBuffer->SetWaitSemaphore(swapChain->GetImageAcquiredSemaphore());
        commandBuffer->RT_Submit();
    });

    // Transitions queued while these run wait for the next frame.
    std::vector<std::function<void()>> transitions = m_PendingTransitions;
    // Cleared before the loop, because a starting scene can queue another switch: clearing
    // afterwards would lose it, and looping over the member itself would break when push_back
    // reallocates. Switches to B and then C queued in one frame both run in order, so B starts and
    // is stopped again at once.
    m_PendingTransitions.clear();
    for (const std::function<void()>& transition : transitions)
        transition();
}

void RuntimeLayer::OnDetach()
{
    // Without a scene nothing was started and there may be no scene renderer to call.
    if (!m_Scene)
        return;
    m_Scene->OnRuntimeStop();
    ScriptEngine& engine = ScriptEngine::GetMutable();
    engine.SetSceneContext(nullptr);
    engine.SetSceneRenderer(nullptr);
    m_SceneRenderer->SetScene(nullptr);
    // The script engine and the renderer have just been given null, so the layer's reference
    // should be the last. The assignment below then destroys the scene here; code that keeps
    // another reference to the scene past its stop fails this check.
    TV_CORE_VERIFY(m_Scene->GetRefCount() == 1);
    m_Scene = nullptr;
}

// The type test makes each static_cast valid. Both handlers return false, so the events stay
// unhandled.
void RuntimeLayer::OnEvent(Event& event)
{
    if (event.GetEventType() == EventType::KeyPressed && !event.Handled)
        event.Handled = OnKeyPressed(static_cast<KeyPressedEvent&>(event));
    if (event.GetEventType() == EventType::MouseButtonPressed && !event.Handled)
        event.Handled = OnMouseButtonPressed(static_cast<MouseButtonPressedEvent&>(event));
}

float RuntimeLayer::GetApplicationTime() const { return Application::GetTime(); }

float RuntimeLayer::GetApplicationFrameTime() const { return Application::Get().GetFrameTime(); }

PerformanceTimers RuntimeLayer::GetApplicationTimers() const { return Application::Get().GetPerformanceTimers(); }

bool RuntimeLayer::IsKeyDown(KeyCode key) const { return Input::IsKeyDown(key); }

// Two countdowns keep the figures readable: the frame rate is renewed about once a second, the
// rest about five times. Both start at zero, so the first frame samples at once. With 0.016 s
// frames the 0.2 s countdown has 0.008 left after 12 frames and fires on the 13th. It runs while
// the statistics are hidden too, so they are current when switched on.
void RuntimeLayer::SampleOverlayTimings(Timestep ts)
{
    m_FrameRateTimer -= ts;
    if (m_FrameRateTimer <= 0.0f) {
        m_FramesPerSecond = uint32_t(Application::FramesPerSecond(GetApplicationFrameTime()));
        m_FrameRateTimer = 1.0f;
    }
    m_StatisticsTimer -= ts;
    if (m_StatisticsTimer <= 0.0f) {
        const PerformanceTimers timers = GetApplicationTimers();
        // Seconds become milliseconds, 0.016 giving 16, the unit in which the overlay prints its
        // times.
        m_FrameTime = GetApplicationFrameTime() * 1000.0f;
        m_MainThreadWorkTime = timers.MainThreadWorkTime;
        m_MainThreadWaitTime = timers.MainThreadWaitTime;
        m_RenderThreadWorkTime = timers.RenderThreadWorkTime;
        m_RenderThreadWaitTime = timers.RenderThreadWaitTime;
        m_GPUWaitTime = timers.RenderThreadGPUWaitTime;
        m_ScriptUpdateTime = timers.ScriptUpdateTime;
        m_PhysicsTime = timers.PhysicsTime;
        // What remains of the frame without the wait for the GPU: a 16 ms frame with 4 ms of
        // waiting gives 12.
        m_CPUTime = m_FrameTime - m_GPUWaitTime;
        m_GPUTime = m_SceneRenderer->GetGPUTime();
        m_StatisticsTimer = 0.2f;
    }
}

void RuntimeLayer::UpdateScreenProjection(uint32_t width, uint32_t height)
{
    // Left 0, right w, bottom 0, top h, near -1, far 1.
    m_ScreenProjection = glm::mat4(0.0f);
    // glm indexes the column first, so [3][0] and [3][1] hold the translation. At a width of 1920,
    // x = 0 maps to -1, 960 to 0 and 1920 to 1. One overlay unit is thus one window pixel, and y
    // grows upwards.
    m_ScreenProjection[0][0] = 2.0f / float(width);
    m_ScreenProjection[1][1] = 2.0f / float(height);
    m_ScreenProjection[2][2] = -1.0f;
    m_ScreenProjection[3][0] = -1.0f;
    m_ScreenProjection[3][1] = -1.0f;
    m_ScreenProjection[3][3] = 1.0f;
    if (width != m_Width || height != m_Height) {
        m_Width = width;
        m_Height = height;
    }
}

bool RuntimeLayer::OnKeyPressed(KeyPressedEvent& event)
{
    // Only the first press counts, so holding the keys toggles once. Control is read from the
    // current key state, as the event only names F2.
    if (event.GetRepeatCount() == 0 && IsKeyDown(Key::LeftControl) && event.GetKeyCode() == Key::F2)
        m_ShowStatistics = !m_ShowStatistics;
    return false;
}

// The simulated time is an amount of nanoseconds: 2,500,000,000 becomes 2.5 s. It is scaled as a
// double and narrowed last, to keep its precision.
float RuntimeLayer::GetOverlayTime() const
{
    // One tick per frame: the version line fades by the scene's time, so two runs draw the same frames.
    if (m_Scene && m_Scene->GetTimeManager().GetSimulationMode() == SceneTimeMode::FixedStepPerFrame)
        return float(double(m_Scene->GetTimeManager().GetSimulatedTime()) * 1e-9);
    return GetApplicationTime();
}

void RuntimeLayer::DrawOverlay()
{
    const float time = GetOverlayTime();
    // Once the version line has expired and the statistics are off, the 2D renderer is not touched
    // at all.
    if (time >= m_VersionTextLifetime && !m_ShowStatistics)
        return;

    // Asked for again on each draw, so no older framebuffer is kept here.
    m_Renderer2D->SetTargetFramebuffer(m_SceneRenderer->GetExternalCompositeFramebuffer());
    m_Renderer2D->BeginScene(m_ScreenProjection, glm::mat4(1.0f), true);
    if (m_ShowStatistics) {
        DrawStatistics();
        DrawNetworkStatus();
    }
    if (time < m_VersionTextLifetime) {
        // Alpha stays at 0.5 until 7 s, is 0.25 at 7.5 s and reaches 0 at 8 s, the default
        // m_VersionTextLifetime. A shorter lifetime would cut the fade off; a longer one would go
        // on drawing an invisible line.
        const float alpha = std::min(0.5f, std::max(0.0f, 4.0f - 0.5f * time));
        DrawOverlayText(fmt::format("1.0.0.0 (AP {})", m_AssetPack->GetBuildVersion()), {20.0f, 20.0f},
                        {1.0f, 1.0f, 1.0f, alpha}, 30.0f, false);
    }
    m_Renderer2D->EndScene();
}

// The rows are stacked upwards from y = 50, above the version line at 20. Each next y is the
// previous one plus that row's size, as in 50 + 30 = 80 and 80 + 25 = 105, so a new or resized row
// shifts all those after it.
void RuntimeLayer::DrawStatistics()
{
    const glm::vec4 white = {1.0f, 1.0f, 1.0f, 1.0f};
    auto line = [&](float y, float size, const std::string& text) { DrawOverlayText(text, {20.0f, y}, white, size, true); };
    line(50.0f, 30.0f, fmt::format("{:.2f} ms ({:.2f}ms GPU)", m_FrameTime, m_GPUTime));
    line(80.0f, 25.0f, fmt::format("GPU wait {:.2f} ms", m_GPUWaitTime));
    // The label names the thread waited for: this is the render thread's wait for the main thread,
    // and "Wait for RT" below is the reverse.
    line(105.0f, 25.0f, fmt::format("MT wait {:.2f} ms", m_RenderThreadWaitTime));
    // The render thread's work time includes its wait for the GPU, which is taken out here: 10 ms
    // of work with 4 ms of waiting shows 6.
    line(130.0f, 25.0f, fmt::format("CPU-Only {:.2f} ms", m_RenderThreadWorkTime - m_GPUWaitTime));
    line(155.0f, 30.0f, fmt::format("Render Thread {:.2f} ms", m_RenderThreadWorkTime));
    line(185.0f, 25.0f, fmt::format("Physics {:.2f} ms", m_PhysicsTime));
    line(210.0f, 25.0f, fmt::format("Script Update {:.2f} ms", m_ScriptUpdateTime));
    line(235.0f, 25.0f, fmt::format("Wait for RT {:.2f} ms", m_MainThreadWaitTime));
    line(260.0f, 30.0f, fmt::format("Main Thread {:.2f} ms", m_MainThreadWorkTime));
    line(290.0f, 30.0f, fmt::format("{} fps", m_FramesPerSecond));
    line(320.0f, 30.0f, fmt::format("{} entities", std::as_const(*m_Scene).GetEntityMap().size()));
    line(350.0f, 24.0f, "Mirel Engine 2026.1 (Windows Dist)");
    line(374.0f, 24.0f, fmt::format("AssetPack {}", m_AssetPack->GetBuildVersion()));
    line(398.0f, 24.0f, fmt::format("{} ({})", m_Scene->GetName(), uint64_t(m_Scene->GetUUID())));
}

void RuntimeLayer::DrawNetworkStatus()
{
    // Dividing by the render scale turns the viewport's size back into window units: 960 at a
    // scale of 0.5 gives 1920, so the block starts at x = 1670.
    const float scale = m_SceneRenderer->GetSpecification().RenderScale;
    const float startX = float(m_SceneRenderer->GetViewportWidth()) / scale - 250.0f;
    glm::vec2 position = {startX, float(m_SceneRenderer->GetViewportHeight()) / scale - 40.0f};
    // Captures position by reference, so each call moves the next row down by 22; the order of the
    // calls is the order on screen.
    auto line = [&](const std::string& text, const glm::vec4& color) {
        DrawOverlayText(text, position, color, 20.0f, true);
        position.y -= 22.0f;
    };

    const glm::vec4 green = {0.0f, 1.0f, 0.0f, 1.0f};
    line(fmt::format("{} fps", m_FramesPerSecond), green);
    line(fmt::format("{:.2f} ms frame", m_FrameTime), green);
    line(fmt::format("{:.2f} ms CPU", m_CPUTime), green);
    line(fmt::format("{:.2f} ms GPU", m_GPUTime), green);
    const GPUMemoryStats memory = Renderer::GetGPUMemoryStats();
    line(fmt::format("{0}/{1} GPU", Utils::BytesToString(memory.TotalBytes), Utils::BytesToString(memory.Reserved)), green);
    line(fmt::format("{0} BUF", Utils::BytesToString(memory.BufferBytes)), green);
    // Taken before the IMG row moves position on. At a height of 1080 and a scale of 1 the rows
    // start at 1040 and this one is at 908. The connection block then begins at 842, two empty
    // rows below it.
    const float imageLineY = position.y;
    line(fmt::format("{0} IMG", Utils::BytesToString(memory.TextureBytes)), green);

    position = {startX - 120.0f, imageLineY - 66.0f};
    const glm::vec4 cyan = {0.11f, 0.85f, 0.95f, 1.0f};
    const Net::Client* client = ScriptEngine::GetInstance().GetNetworkClient();
    // The rows further down read from the client, so without one only the status is drawn.
    if (!client) {
        line("Connection Status: Null", cyan);
        return;
    }
    // Stays in place for a value outside the four cases. The switch has no default, so a compiler
    // can warn when an enumerator is added.
    const char* status = "<Invalid>";
    switch (client->GetConnectionStatus()) {
        case Net::ConnectionStatus::Disconnected: status = "Disconnected"; break;
        case Net::ConnectionStatus::Connected: status = "Connected"; break;
        case Net::ConnectionStatus::Connecting: status = "Connecting"; break;
        case Net::ConnectionStatus::FailedToConnect: status = "FailedToConnect"; break;
    }
    line(fmt::format("Connection Status: {0}", status), cyan);
    line(fmt::format("Server: {0}", client->GetServerAddress()), cyan);
    line(fmt::format("Server IP: {0}", client->GetServerIP()), cyan);
}

// The shadow is drawn first, 0.8 units to the right and below, and at a slightly different depth
// from the text. It is opaque black whatever the text's alpha, which is why the fading version
// line is drawn without one.
void RuntimeLayer::DrawOverlayText(const std::string& text, const glm::vec2& position, const glm::vec4& color, float size,
                                   bool dropShadow)
{
    const Ref<Font> font = Font::GetDefaultMonospaceFont();
    auto transform = [size](float x, float y, float z) {
        // The text is scaled first and moved second, so position stays in overlay units: at size
        // 30 and x = 20, a glyph point at 1 lands on 50.
        return glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)), glm::vec3(size));
    };
    if (dropShadow)
        m_Renderer2D->DrawString(text, font, transform(position.x + 0.8f, position.y - 0.8f, -0.2f), 1000.0f,
                                 {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 0.0f);
    m_Renderer2D->DrawString(text, font, transform(position.x, position.y, -0.21f), 1000.0f, color, 0.0f, 0.0f);
}

} // namespace Tovin
