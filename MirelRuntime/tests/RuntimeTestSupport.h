#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PackTools/PackWriter.h"
#include "Support/Renderer2DReader.h"
#include "Support/FakeScripts.h"
#include "PackTools/ProjectFileWriter.h"
#include "RuntimeApplication.h"
#include "RuntimeLayer.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Application/Application.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Project/ProjectFile.h"
#include "Tovin/Renderer/Renderer2D.h"

namespace Tovin::Testing {

// A scene document: its name and, unless cameraless, one primary perspective camera 10 units back.
inline std::string SceneText(const std::string& name, bool camera = true)
{
    std::string text = "Scene: " + name + "\nEntities:\n";
    if (camera) {
        text += "  - Entity: 100\n"
                "    TagComponent:\n      Tag: Camera\n"
                "    TransformComponent:\n      Position: [0, 0, 10]\n      Rotation: [0, 0, 0]\n      Scale: [1, 1, 1]\n"
                "    CameraComponent:\n      Camera:\n        ProjectionType: 0\n        PerspectiveFOV: 45\n"
                "        PerspectiveNear: 0.1\n        PerspectiveFar: 1000\n        OrthographicSize: 10\n"
                "        OrthographicNear: -1\n        OrthographicFar: 1\n      Primary: true\n";
    } else {
        text += "  []\n";
    }
    return text;
}

struct TestScene {
    AssetHandle Handle;
    std::string Text;
};

// Project.tdat naming the start scene and Assets/AssetPack.tap with the scenes (and the app binary), in dir.
inline void WriteTestProject(const std::filesystem::path& dir, AssetHandle startScene, const std::vector<TestScene>& scenes,
                             uint64_t buildVersion = 7, bool projectFile = true, const std::string& appBinary = "")
{
    PackWriter writer;
    for (const TestScene& scene : scenes)
        writer.AddScene(scene.Handle, scene.Text);
    writer.SetAppBinary(Buffer(appBinary.data(), appBinary.size()));
    std::filesystem::create_directories(dir / "Assets");
    ASSERT_TRUE(writer.Write(dir / "Assets" / "AssetPack.tap", buildVersion)) << writer.GetError();
    if (projectFile) {
        ProjectFile file;
        file.StartScene = startScene;
        ASSERT_TRUE(ProjectFileWriter::Write(dir / "Project.tdat", file));
    }
}

// A runtime layer whose application readings are fixed by the test; each update can be observed.
class TestRuntimeLayer : public RuntimeLayer {
public:
    using RuntimeLayer::RuntimeLayer;

    float Time = 0.0f;
    float FrameTime = 0.016f;
    PerformanceTimers Timers;
    bool ControlDown = false; // Left Control, as the window reports it
    std::function<void(Event&)> OnEventHook;

    void OnEvent(Event& event) override
    {
        if (OnEventHook)
            OnEventHook(event);
        RuntimeLayer::OnEvent(event);
    }

protected:
    float GetApplicationTime() const override { return Time; }
    float GetApplicationFrameTime() const override { return FrameTime; }
    PerformanceTimers GetApplicationTimers() const override { return Timers; }
    bool IsKeyDown(KeyCode key) const override { return key == Key::LeftControl && ControlDown; }
};

// The player's application on the headless window, with a test layer pushed by hand (no frame loop):
// each test drives the layer's updates itself. Every test runs in a fresh core directory that holds the
// project in "Project".
class RuntimeTest : public testing::Test {
protected:
    // Forgets the recorded stand-in calls.
    void SetUp() override;
    void TearDown() override
    {
        m_App.reset();
        ScriptEngine::GetMutable().Shutdown();
        Application::SetIsRuntime(false);
        FakeScripts::UseForStartUp(false);
    }

    // Opens the project (the layer's attach) in a new application.
    TestRuntimeLayer& Start()
    {
        ScriptEngine::GetMutable().Initialize(); // as the application's start-up does, on the fake side's host
        m_App = std::make_unique<RuntimeApplication>(MakeRuntimeSpecification(), m_ProjectDirectory);
        m_Layer = new TestRuntimeLayer(m_ProjectDirectory);
        m_App->PushLayer(m_Layer);
        return *m_Layer;
    }

    // The layer's update, as the frame loop calls it.
    void Frame(float ts = 0.016f) { m_Layer->OnUpdate(ts); }
    // Runs the render commands recorded so far; what the null device ran since the last call.
    std::string RunRenderCommands()
    {
        m_App->GetRenderThread().Pump();
        auto* device = dynamic_cast<rhi::null::IDevice*>(Renderer::GetDevice());
        return device ? rhi::null::ToText(device->takeTrace()) : "(not the null device)";
    }

    // The glyph quads the overlay's 2D renderer holds since its last scene began, four vertices each.
    std::vector<TextVertex> OverlayGlyphs() const { return StagedGlyphs(*m_Layer->GetRenderer2D()); }

    ScopedCore m_Core;
    std::filesystem::path m_ProjectDirectory;
    std::unique_ptr<RuntimeApplication> m_App;
    TestRuntimeLayer* m_Layer = nullptr; // owned by the application's layer stack
};

} // namespace Tovin::Testing
