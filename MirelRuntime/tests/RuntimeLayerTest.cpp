/*
 * Covers the player from its command line to its shutdown: the project directory, the
 * application's specification, what attaching the layer sets up, what a frame records, scene
 * switches, and projects that fail to open. The layer tests write a project to disk, attach the
 * layer with Start() and then step it by hand with Frame(). Render commands run only in
 * RunRenderCommands(), which returns the trace since its previous call, so its place between
 * frames matters. The runtime flag and the script engine are process-wide and have to be put back
 * after a test. Fatal paths run in a child process that must exit with code 1.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "RuntimeTestSupport.h"
#include "Support/StandInCalls.h"
#include "Tovin/Core/Events/Event.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Application/ProcessLifetime.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::Testing {
namespace {

TEST(RuntimeApplicationTest, ProjectDirectoryIsTheFirstArgumentMadeCanonical)
{
    TempDirectory directory;
    // Has to precede the create_directories calls: their paths are relative and would otherwise
    // land in the directory the tests were started from.
    ScopedCurrentDirectory current(directory.Path());
    std::filesystem::create_directories("SandboxProject");
    std::filesystem::create_directories("A");
    // The temporary directory may itself be reached through a symbolic link, so the expected paths
    // start from its canonical form, as the resolved ones do.
    const std::filesystem::path root = std::filesystem::canonical(directory.Path());

    struct Case {
        std::vector<const char*> Arguments;
        std::filesystem::path Expected;
    };
    // No argument falls back to SandboxProject, and arguments after the first are ignored. The
    // last case loses its dots and its trailing slash: "./A/../SandboxProject/" becomes
    // root/SandboxProject, for which A has to exist as well.
    const Case cases[] = {
        {{"player"}, root / "SandboxProject"},
        {{"player", "A", "B"}, root / "A"},
        {{"player", "./A/../SandboxProject/"}, root / "SandboxProject"},
    };
    for (const Case& test : cases) {
        // Holds no terminating null pointer, unlike the argv of main, so the count passed along is
        // the only bound. The characters are string literals behind a const_cast and must not be
        // written to.
        std::vector<char*> argv;
        for (const char* argument : test.Arguments)
            argv.push_back(const_cast<char*>(argument));
        // The cases have 1, 3 and 2 arguments, so the count in the message tells which one failed.
        EXPECT_EQ(ResolveProjectDirectory(int(argv.size()), argv.data()), test.Expected) << test.Arguments.size();
    }
}

// GoogleTest runs suites whose names end in DeathTest before the others, while the process has as
// few threads as possible.
TEST(RuntimeApplicationDeathTest, MissingProjectDirectoryIsFatal)
{
    ScopedCore core;
    char player[] = "player";
    char missing[] = "NoSuchProject";
    char* argv[] = {player, missing};
    // The call runs in a child process; the text is a regular expression searched for in what the
    // child writes to standard error.
    EXPECT_EXIT(ResolveProjectDirectory(2, argv), testing::ExitedWithCode(1),
                "Project directory 'NoSuchProject' does not exist");
}

TEST(RuntimeApplicationTest, SpecificationAndRuntimeFlag)
{
    const ApplicationSpecification specification = MakeRuntimeSpecification();
    EXPECT_EQ(specification.Name, "Mirel Runtime 2026.1 (Windows Dist)");
    EXPECT_EQ(specification.WindowWidth, 1920u);
    EXPECT_EQ(specification.WindowHeight, 1080u);
    EXPECT_TRUE(specification.WindowDecorated);
    EXPECT_TRUE(specification.Resizable);
    EXPECT_FALSE(specification.StartMaximized);
    EXPECT_FALSE(specification.EnableImGui);
    EXPECT_FALSE(specification.ShowSplashScreen);
    EXPECT_TRUE(specification.VSync);
    EXPECT_EQ(specification.IconPath, std::filesystem::path("Resources") / "Icon.png");
    // Built from the executable's location, unlike the relative icon path above, so it does not
    // depend on the working directory.
    EXPECT_EQ(specification.RendererConfiguration.ShaderPackPath,
              FileSystem::GetExecutablePath().parent_path() / "Resources" / "ShaderPack.tsp");
    EXPECT_EQ(specification.RendererConfiguration.FramesInFlight, 3u);
    EXPECT_EQ(specification.ThreadingPolicy, ThreadingPolicy::MultiThreaded);

    ScopedCore core;
    // Created by a relative path but expected under core.Directory() below, so this relies on the
    // core having made its directory the current one.
    std::filesystem::create_directories("SandboxProject");
    char player[] = "player";
    char* argv[] = {player};
    // Cleared first, so that the check after CreateApplication() can only pass if that call sets
    // the flag.
    Application::SetIsRuntime(false);
    Application* app = CreateApplication(1, argv);
    EXPECT_TRUE(Application::IsRuntime());
    EXPECT_EQ(static_cast<RuntimeApplication*>(app)->GetProjectDirectory(),
              std::filesystem::canonical(core.Directory() / "SandboxProject"));
    // CreateApplication() hands over ownership. The application goes before the core, which is
    // still in scope here.
    delete app;
    // The flag is static and outlives the application; left set, it would leak into later tests.
    Application::SetIsRuntime(false);
}

TEST_F(RuntimeTest, AttachOpensTheProjectAndSetsUpTheRenderers)
{
    // The start scene's handle, 5, must also be the handle of a scene in the pack, or attaching is
    // fatal.
    WriteTestProject(m_ProjectDirectory, 5, {{5, SceneText("Start")}});
    TestRuntimeLayer& layer = Start();

    ASSERT_TRUE(layer.GetScene());
    EXPECT_EQ(layer.GetScene()->GetName(), "Start");
    EXPECT_TRUE(layer.GetScene()->IsPlaying());
    // Scripts must see the same scene and renderer objects as the layer, not equal copies, hence
    // the comparison of references.
    EXPECT_EQ(ScriptEngine::GetInstance().GetSceneContext(), layer.GetScene());
    EXPECT_EQ(ScriptEngine::GetInstance().GetSceneRenderer(), layer.GetSceneRenderer());
    EXPECT_EQ(StandInArguments("Managed::LoadAssemblyFromMemory"), std::vector<std::string> {"0"});

    SceneRenderer& renderer = *layer.GetSceneRenderer();
    EXPECT_FALSE(renderer.GetOptions().ShowGrid);
    EXPECT_FLOAT_EQ(renderer.CascadeSplitLambda, 0.92f);
    EXPECT_FLOAT_EQ(renderer.CascadeNearOffset, -5.0f);
    EXPECT_FLOAT_EQ(renderer.CascadeFarOffset, 5.0f);
    EXPECT_FLOAT_EQ(renderer.CascadeOriginBlend, 0.0f);
    EXPECT_EQ(renderer.GetSpecification().ShadowResolution, 3u);
    EXPECT_EQ(renderer.GetSpecification().NumShadowCascades, 2u);
    EXPECT_FLOAT_EQ(renderer.GetSpecification().RenderScale, 1.0f);

    const Renderer2D& overlay = *layer.GetRenderer2D();
    EXPECT_EQ(overlay.GetSpecification().MaxQuads, 5000u);
    EXPECT_EQ(overlay.GetSpecification().MaxLines, 1000u);
    EXPECT_FALSE(overlay.GetSpecification().SwapChainTarget);
    EXPECT_FLOAT_EQ(overlay.GetLineWidth(), 2.0f);

    const PipelineSpecification& pipeline = layer.GetCompositePipeline()->GetSpecification();
    EXPECT_EQ(pipeline.DebugName, "RuntimeSwapchainComposite");
    EXPECT_EQ(pipeline.Shader->GetName(), "TexturePass");
    ASSERT_EQ(pipeline.Layout.GetElements().size(), 2u);
    EXPECT_EQ(pipeline.Layout.GetElements()[0].Name, "a_Position");
    EXPECT_EQ(pipeline.Layout.GetElements()[1].Name, "a_TexCoord");
    // The position fills bytes 0 to 11, so the texture coordinate starts at 12; its 8 bytes bring
    // the stride to 20. Changing either element's type moves these numbers.
    EXPECT_EQ(pipeline.Layout.GetElements()[1].Offset, 12u);
    EXPECT_EQ(pipeline.Layout.GetStride(), 20u);
    EXPECT_EQ(pipeline.Topology, PrimitiveTopology::Triangles);
    // Four flags in one check: a failure says that one of them is set, but not which.
    EXPECT_FALSE(pipeline.BackfaceCulling || pipeline.DepthTest || pipeline.DepthWrite || pipeline.Wireframe);
    EXPECT_FLOAT_EQ(pipeline.LineWidth, 1.0f);
    ASSERT_TRUE(pipeline.TargetFramebuffer);
    EXPECT_EQ(pipeline.TargetFramebuffer->GetSpecification().DebugName, "RuntimeSwapchainCompositeDummyFB");
    EXPECT_TRUE(pipeline.TargetFramebuffer->GetSpecification().SwapChainTarget);
    EXPECT_TRUE(layer.GetCommandBuffer());
}

TEST_F(RuntimeTest, FrameUpdatesDrawsCompositesAndClearsWithoutAnImage)
{
    WriteTestProject(m_ProjectDirectory, 5, {{5, SceneText("Start")}});
    TestRuntimeLayer& layer = Start();

    // The first frame comes before the render thread has run the scene renderer's set-up: no image yet,
    // so the swap chain's image is only cleared.
    Frame();
    // Running the commands here also performs the scene renderer's set-up, which is why the second
    // frame below has an image to composite.
    std::string trace = RunRenderCommands();
    // The newline in the pattern demands that the clear directly follows the marker.
    const size_t cleared = trace.find("beginMarker \"RuntimeSwapchainComposite\"\nclearTextureFloat");
    ASSERT_NE(cleared, std::string::npos) << trace;
    // Searches from the composite's marker onwards, so draws of earlier passes do not count.
    EXPECT_EQ(trace.find("drawIndexed", cleared), std::string::npos) << "no composite quad: " << trace;

    Frame();
    EXPECT_EQ(layer.GetSceneRenderer()->GetScene(), layer.GetScene());
    // The size comes from the window in MakeRuntimeSpecification(), 1920 by 1080; nothing in the
    // test sets a viewport.
    EXPECT_EQ(layer.GetScene()->GetViewportWidth(), 1920u);
    EXPECT_EQ(layer.GetScene()->GetViewportHeight(), 1080u);
    EXPECT_EQ(layer.GetSceneRenderer()->GetViewportWidth(), 1920u);
    // The composite draws the final image onto the swap chain's image with one quad, loading what is there.
    trace = RunRenderCommands();
    const size_t marker = trace.find("beginMarker \"RuntimeSwapchainComposite\"\nsetGraphicsState viewport {0,1920,0,1080,0,1}");
    ASSERT_NE(marker, std::string::npos) << trace;
    // The scene renderer's frame (begun, ended, flushed once) comes before the composite.
    const size_t depthPass = trace.find("beginMarker \"DepthPrePass\"");
    // A missing pre-pass fails here too: find() then returns npos, the largest size_t, which is
    // not less than the marker's position.
    EXPECT_LT(depthPass, marker) << trace;
    EXPECT_EQ(trace.find("beginMarker \"DepthPrePass\"", depthPass + 1), std::string::npos) << "one flush: " << trace;
    // Six indices, one instance: the two triangles of the quad. The endMarker right after them
    // shows that this is the last draw of its pass.
    EXPECT_NE(trace.find("drawIndexed 6 1 0 0 0\nendMarker", marker), std::string::npos) << trace;
    EXPECT_EQ(trace.find("clearTextureFloat", marker), std::string::npos) << trace;
}

TEST_F(RuntimeTest, TransitionsRunAtTheEndOfTheUpdateInOrder)
{
    WriteTestProject(m_ProjectDirectory, 1,
                     {{1, SceneText("First")}, {2, SceneText("Second")}, {3, SceneText("Third")}});
    TestRuntimeLayer& layer = Start();
    // Keeps the first scene alive past the switch, so that it can still be asked whether it plays.
    Ref<Scene> first = layer.GetScene();

    first->OnSceneTransition(2);
    first->OnSceneTransition(3);
    // Asking for a transition only queues it. The next Frame() works through both, 2 and then 3,
    // and so ends on "Third".
    EXPECT_EQ(layer.GetPendingTransitionCount(), 2u);
    Frame();
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_EQ(layer.GetScene()->GetName(), "Third");
    EXPECT_EQ(layer.GetSceneRenderer()->GetScene(), layer.GetScene()) << "the renderer follows each switch";
    EXPECT_TRUE(layer.GetScene()->IsPlaying());
    EXPECT_EQ(ScriptEngine::GetInstance().GetSceneContext(), layer.GetScene());

    // A switch asked for while one runs (here: by the starting scene) waits for the next update.
    bool asked = false;
    // The test layer calls this hook before its own event handling. Without the flag each scene
    // start would ask for scene 1 again and the queue would not run empty.
    layer.OnEventHook = [&](Event& event) {
        if (event.GetEventType() == EventType::ScenePostStart && !asked) {
            asked = true;
            layer.GetScene()->OnSceneTransition(1);
        }
    };
    layer.GetScene()->OnSceneTransition(2);
    Frame();
    EXPECT_EQ(layer.GetScene()->GetName(), "Second");
    // The update served the request for scene 2, whose start queued scene 1. That request is left
    // over for the following Frame().
    EXPECT_EQ(layer.GetPendingTransitionCount(), 1u);
    Frame();
    EXPECT_EQ(layer.GetScene()->GetName(), "First");
}

TEST_F(RuntimeTest, TransitionToAMissingSceneKeepsTheOldOneRunning)
{
    WriteTestProject(m_ProjectDirectory, 1, {{1, SceneText("First")}});
    TestRuntimeLayer& layer = Start();
    LogCapture log;
    layer.GetScene()->OnSceneTransition(99);
    Frame();
    EXPECT_TRUE(log.Contains("[Scene] Scene transition to 99 failed: scene not in asset pack")) << log.Text();
    EXPECT_EQ(layer.GetScene()->GetName(), "First");
    EXPECT_TRUE(layer.GetScene()->IsPlaying());
    // One more update after the failed switch: it has no expectation of its own and only has to
    // get through.
    Frame();
}

TEST_F(RuntimeTest, DetachStopsTheSceneAndClearsTheScriptContext)
{
    WriteTestProject(m_ProjectDirectory, 1, {{1, SceneText("First")}});
    Start();
    Frame();
    // A weak reference, because a counted one would keep the scene alive and make the detach
    // fatal, as the next test shows.
    WeakRef<Scene> scene = m_Layer->GetScene();
    // Destroys the layer stack and the layer with it, so m_Layer dangles from here on. The reset
    // in TearDown() then finds nothing left to do.
    m_App.reset();
    EXPECT_FALSE(scene.IsValid());
    EXPECT_FALSE(ScriptEngine::GetInstance().GetSceneContext());
    EXPECT_FALSE(ScriptEngine::GetInstance().GetSceneRenderer());
}

using RuntimeDeathTest = RuntimeTest;

// The alias gives the same fixture a suite name ending in DeathTest, which GoogleTest schedules
// first.
TEST_F(RuntimeDeathTest, DetachWhileTheSceneIsHeldElsewhereIsFatal)
{
    WriteTestProject(m_ProjectDirectory, 1, {{1, SceneText("First")}});
    // Start() runs in the child only, so m_App stays empty in the parent. The pattern leaves the
    // line number open, so edits to the layer's source do not break it.
    EXPECT_EXIT(
        {
            Start();
            Ref<Scene> held = m_Layer->GetScene();
            m_App.reset();
        },
        testing::ExitedWithCode(1), "Verify Failed \\(MirelRuntime/src/RuntimeLayer:[0-9]+\\)");
}

TEST_F(RuntimeDeathTest, ProjectsThatCannotBeOpenedAreFatal)
{
    // A pack of another version.
    WriteTestProject(m_ProjectDirectory, 1, {{1, SceneText("First")}});
    {
        // Opening for both reading and writing keeps the existing contents; writing alone would
        // truncate the pack. The enclosing block closes the file, and so flushes the change,
        // before Start() reads it.
        std::fstream pack(m_ProjectDirectory / "Assets" / "AssetPack.tap", std::ios::in | std::ios::out | std::ios::binary);
        const uint32_t version = 2;
        // Only the four bytes at offset 4 are replaced; the rest of the pack stays as written.
        pack.seekp(4);
        pack.write(reinterpret_cast<const char*>(&version), sizeof(version));
    }
    EXPECT_EXIT(Start(), testing::ExitedWithCode(1), "Asset pack '.*AssetPack.tap' could not be loaded");

    // A start scene the pack lacks.
    WriteTestProject(m_ProjectDirectory, 4660, {{1, SceneText("First")}});
    // The project was written afresh above, which also replaces the damaged pack, so the only
    // thing wrong now is that the pack holds scene 1 and not 4660.
    EXPECT_EXIT(Start(), testing::ExitedWithCode(1), "Start scene 4660 not found in asset pack '.*AssetPack.tap'");

}

// A project file that cannot be read leaves no start scene: the fatal line says why, not which scene is missing.
TEST_F(RuntimeDeathTest, AProjectFileThatCannotBeReadIsTheFatalReason)
{
    // Damage receives the path of the project file. Reason is a piece of a regular expression, so
    // literal parentheses in it need escaping.
    struct Case {
        const char* Name;
        std::function<void(const std::filesystem::path&)> Damage;
        const char* Reason;
    };
    const Case cases[] = {
        {"missing", [](const std::filesystem::path& file) { std::filesystem::remove(file); }, "the file does not exist"},
        {"truncated", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 30); },
         "[A-Za-z -]+ at byte [0-9]+ does not fit in the file \\(30 bytes\\)"},
        {"other magic", [](const std::filesystem::path& file) { WriteTextFile(file, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"); },
         "invalid header \\([0-9]+\\)"},
    };
    for (const Case& c : cases) {
        // Each case damages the file on disk, so each starts from a newly written, intact project.
        WriteTestProject(m_ProjectDirectory, 1, {{1, SceneText("First")}});
        c.Damage(m_ProjectDirectory / "Project.tdat");
        EXPECT_EXIT(Start(), testing::ExitedWithCode(1),
                    std::string("Verify Failed \\(MirelRuntime/src/RuntimeLayer:[0-9]+\\) : Project file "
                                "'.*Project/Project.tdat' cannot be read: ") + c.Reason)
            << c.Name;
    }
}

TEST_F(RuntimeTest, AScriptAssemblyThatDoesNotLoadIsNamedOnceWithItsPack)
{
    // SceneText() ends inside the entity list, so these entries continue it and must keep its
    // indentation. Two scripted entities give a message repeated per script the chance to show up.
    const std::string scripted = SceneText("First") + "  - Entity: 200\n    ScriptComponent:\n      ScriptID: 55\n"
                                                      "  - Entity: 201\n    ScriptComponent:\n      ScriptID: 56\n";
    WriteTestProject(m_ProjectDirectory, 1, {{1, scripted}}, 7, true, "not an assembly");
    // Must come before Start(), which loads the assembly while attaching. This status is the "load
    // status 2" in the expected message.
    FakeScripts::SetMemoryLoadStatus(Brenn::AssemblyLoadStatus::FileLoadFailure);
    // Created before Start(), because the message is logged during the attach.
    LogCapture log;
    Start();
    EXPECT_EQ(log.Count("[Scripting] The script assembly in asset pack '" +
                        (m_ProjectDirectory / "Assets" / "AssetPack.tap").string() +
                        "' could not be loaded: not a .NET assembly (load status 2); no script of the project runs"),
              1u) << log.Text();
    // The scene is still opened without its assembly, and its script component is reported by ID.
    EXPECT_NE(log.ConsoleText().find("has invalid script ID=55"), std::string::npos) << log.ConsoleText();
}

} // namespace
} // namespace Tovin::Testing
