#include <gtest/gtest.h>

#include "Support/NullRenderer.h"
#include "Asset/RuntimeAssetTestSupport.h"
#include "Support/AssetFixtures.h"
#include "Support/FakeScripts.h"
#include "Support/LogCapture.h"
#include "Support/RecordingPhysics.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetThreading.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/EditorAssetSystem.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Asset/RuntimeAssetSystem.h"
#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Calls = std::vector<std::string>;

namespace {
    // Physics starts before the scripts. The lists are compared as a whole, so a missing, extra or
    // swapped call fails the test.
    const Calls StartCalls = { "PhysicsAPI::Init", "Managed::CreateAssemblyLoadContext TovinLoadContext",
                               "Managed::LoadAssembly Tovin-ScriptCore.dll", "Managed::SetInternalCalls" };
    // The reverse of the start: the scripts are unloaded while physics is still up.
    const Calls StopCalls = { "Managed::UnloadAssemblyLoadContext", "PhysicsAPI::Shutdown" };

    // Threads of this process with that name, from /proc.
    int CountThreadsNamed(const std::string& name)
    {
        int count = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            // The kernel ends comm with a newline, so one is added to the name. Linux cuts thread
            // names to 15 characters; "Asset Thread" has 12 and fits.
            if (ReadTextFile(task.path() / "comm") == name + "\n")
                count++;
        }
        return count;
    }

    // The first list is taken by value, so the shared constants can be passed in and stay
    // unchanged.
    Calls Concat(Calls first, const Calls& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    class ProjectActivationTest : public testing::Test {
    protected:
        void SetUp() override
        {
            SetMainThread();
            // A pack with scene 100 and one asset, handle 7.
            m_Pack = WriteTestPack(m_Dir.Path() / "AssetPack.tap", { 100 }, { { 7 } });
            // The script engine runs over a managed side without a runtime.
            FakeScripts::UseForStartUp(true);
            FakeScripts::Reset();
            ScriptEngine::GetMutable().Initialize();
            // Comes last, so that nothing recorded during the setup ends up in a test's list.
            StandIns::StandInRecorder::Reset();
        }
        void TearDown() override
        {
            // The project goes first, while the importer and the script engine are still up. The
            // fixture's members are destroyed only after TearDown, so the recording physics is
            // also still there to take the shutdown call.
            Project::SetActive(nullptr);
            AssetImporter::Shutdown();
            ScriptEngine::GetMutable().Shutdown();
            FakeScripts::UseForStartUp(false);
        }

        static Ref<RuntimeAssetManager> ActiveManager() { return Project::GetAssetManager().As<RuntimeAssetManager>(); }

        ShaderPackScope m_ShaderPack; // the services' collider meshes take the default material
        ScopedRecordingPhysics m_Physics;
        TempDirectory m_Dir;
        LogCapture m_Log;
        Ref<AssetPack> m_Pack;
    };
}

TEST_F(ProjectActivationTest, RuntimeActivationBuildsTheManagerThenStartsTheServices)
{
    Ref<Project> project = Ref<Project>::Create();
    Project::SetActiveRuntime(project, m_Pack);

    EXPECT_EQ(StandIns::StandInRecorder::GetCalls(), StartCalls);
    EXPECT_EQ(Project::GetActive(), project);
    Ref<RuntimeAssetManager> manager = ActiveManager();
    ASSERT_TRUE(manager);
    // A default-constructed id stands for no thread, so a different one means the asset thread is
    // running.
    EXPECT_NE(manager->GetAssetThread()->GetThreadID(), std::thread::id());
    // SetUp makes no importer call of its own; the serializers were registered by the activation.
    EXPECT_EQ(AssetImporter::GetSerializerCount(), 23u);
    EXPECT_TRUE(manager->IsAssetHandleValid(7)); // the pack is in place
    EXPECT_EQ(AudioCommandRegistry::GetActive(), project->AudioCommands);
}

TEST_F(ProjectActivationTest, SecondActivationReleasesTheFirstManagerWithoutShutdown)
{
    Project::SetActiveRuntime(Ref<Project>::Create(), m_Pack);
    // A probe for the first manager's lifetime: the manager and this test each hold a reference,
    // so the count falls to 1 when the manager's table is gone.
    Ref<Asset> memory = Ref<TestAsset>::Create(AssetType::Texture);
    memory->Handle = 50;
    ActiveManager()->AddMemoryOnlyAsset(memory);
    EXPECT_EQ(CountThreadsNamed("Asset Thread"), 1);
    StandIns::StandInRecorder::Reset();

    Ref<Project> second = Ref<Project>::Create();
    second->Config.PhysicsAPIType = 4;
    Project::SetActiveRuntime(second, m_Pack);

    // The old services stop completely before the new ones start.
    EXPECT_EQ(StandIns::StandInRecorder::GetCalls(), Concat(StopCalls, StartCalls));
    EXPECT_EQ(memory->GetRefCount(), 1u);               // the first manager is gone
    EXPECT_EQ(CountThreadsNamed("Asset Thread"), 1);    // its thread joined, the second one runs
    EXPECT_FALSE(ActiveManager()->IsMemoryAsset(50));
    // Runtime activation does not apply the project's backend setting, so the 4 from above is not
    // seen here. Editor activation does apply it, as the editor test below shows.
    EXPECT_EQ(PhysicsSystem::GetPhysicsAPIType(), 0u);
    EXPECT_EQ(AudioCommandRegistry::GetActive(), second->AudioCommands);
}

TEST_F(ProjectActivationTest, ClearingShutsTheManagerDownBeforeTheServices)
{
    Project::SetActiveRuntime(Ref<Project>::Create(), m_Pack);
    // Holding the manager keeps it alive past the clearing. The ended thread and the empty table
    // seen below therefore come from a shutdown, not from its destruction.
    Ref<RuntimeAssetManager> manager = ActiveManager();
    Ref<Asset> loaded = manager->GetAsset(7);
    StandIns::StandInRecorder::Reset();

    Project::SetActive(nullptr);
    EXPECT_EQ(StandIns::StandInRecorder::GetCalls(), StopCalls);
    EXPECT_EQ(manager->GetAssetThread()->GetThreadID(), std::thread::id());
    EXPECT_TRUE(manager->GetLoadedAssets().empty());
    EXPECT_FALSE(Project::GetActive());
    EXPECT_FALSE(Project::GetAssetManager());
    EXPECT_FALSE(AudioCommandRegistry::GetActive());

    StandIns::StandInRecorder::Reset();
    Project::SetActive(nullptr); // nothing active: nothing happens
    EXPECT_TRUE(StandIns::StandInRecorder::GetCalls().empty());
}

namespace {
    // What PhysicsSystem::Init finds in place: the backend setting, the editor manager and its registry file.
    std::vector<std::string> s_AtPhysicsInit;

    // Installs a physics factory that notes the state at the moment a backend is asked for, then
    // returns the usual recording one. The path is captured by copy, because the factory is called
    // after this function has returned.
    void WatchPhysicsInit(const std::filesystem::path& registry)
    {
        // The list is static and outlives a test, so old entries are removed first.
        s_AtPhysicsInit.clear();
        PhysicsAPI::SetFactoryOverride([registry] {
            const bool editor = dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw()) != nullptr;
            // fmt writes a bool as true or false, which gives entries such as "backend 4 editor
            // true registry true".
            s_AtPhysicsInit.push_back(fmt::format("backend {} editor {} registry {}", PhysicsSystem::GetPhysicsAPIType(),
                                                  editor, std::filesystem::exists(registry)));
            return std::make_unique<RecordingPhysicsAPI>();
        });
    }
}

TEST_F(ProjectActivationTest, EditorActivationBuildsTheManagerThenStartsTheServices)
{
    TestProject files;
    files.Write("Textures/a.png");
    WatchPhysicsInit(files.RegistryPath());
    Ref<Project> project = files.MakeProject();
    project->Config.PhysicsAPIType = 4;
    Project::SetActive(project);

    EXPECT_EQ(StandIns::StandInRecorder::GetCalls(), StartCalls);
    // One entry means the factory was asked once. By then the project's backend, the editor
    // manager and the registry file were all in place.
    EXPECT_EQ(s_AtPhysicsInit, std::vector<std::string>({ "backend 4 editor true registry true" }));
    Ref<EditorAssetManager> manager = Project::GetAssetManager().As<EditorAssetManager>();
    ASSERT_TRUE(manager);
    EXPECT_EQ(Project::GetActive(), project);
    // The test never imports a.png, so activation itself found it on disk.
    EXPECT_EQ(manager->GetAllAssetsWithType(AssetType::Texture).size(), 1u);
    EXPECT_EQ(AssetImporter::GetSerializerCount(), 23u);
    EXPECT_EQ(AudioCommandRegistry::GetActive(), project->AudioCommands);
    EXPECT_EQ(CountThreadsNamed("Asset Thread"), 1);
    // The backend type is global and outlasts the test; other tests count on finding 0.
    PhysicsSystem::SetPhysicsAPIType(0);
}

TEST_F(ProjectActivationTest, EditorActivationReplacesAnEditorOrARuntimeProject)
{
    TestProject first, second;
    Project::SetActive(first.MakeProject());
    Ref<EditorAssetManager> editor = Project::GetAssetManager().As<EditorAssetManager>();
    first.Write("late.png");
    editor->ImportAsset("late.png"); // reaches the file only through the Shutdown write
    StandIns::StandInRecorder::Reset();

    Project::SetActive(second.MakeProject());
    EXPECT_EQ(StandIns::StandInRecorder::GetCalls(), Concat(StopCalls, StartCalls));
    // The test still holds the old manager, so its thread ended through an explicit shutdown.
    EXPECT_EQ(editor->GetAssetThread()->GetThreadID(), std::thread::id());
    EXPECT_EQ(editor->GetRefCount(), 1u); // released: only this test holds it
    EXPECT_NE(first.ReadRegistry().find("late.png"), std::string::npos);
    EXPECT_EQ(CountThreadsNamed("Asset Thread"), 1);

    // Second half: a runtime project takes over, and the recorder is reset after that, so the list
    // below covers only the change from runtime back to editor.
    Project::SetActiveRuntime(Ref<Project>::Create(), m_Pack);
    Ref<RuntimeAssetManager> runtime = ActiveManager();
    StandIns::StandInRecorder::Reset();
    Project::SetActive(first.MakeProject());
    EXPECT_EQ(StandIns::StandInRecorder::GetCalls(), Concat(StopCalls, StartCalls));
    EXPECT_EQ(runtime->GetAssetThread()->GetThreadID(), std::thread::id()); // shut down, not only released
    EXPECT_TRUE(dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw()));
}
