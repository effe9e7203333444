/*
 * Tests the binding between C# and the native calls on a started runtime: the table of internal
 * calls, the registration of component types by managed type ID, and calls made by Game.GlueProbe.
 * The fixture records physics calls instead of simulating, so tests count recorded lines to see
 * what a script call caused. The death tests start the runtime from prepared program directories,
 * each with its own core assembly, and expect the process to end with a given reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "Brenn/Assembly.h"
#include "Brenn/StringHelper.h"
#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "InternalCalls.g.h"
#include "ScriptRuntimeSupport.h"
#include "Support/LogCapture.h"
#include "Support/RecordingPhysics.h"
#include "Support/TestSupport.h"
#include "Tovin/Application/Application.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/InternalCallTable.h"
#include "Tovin/Script/MessageQueue.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Script/ScriptGlueHelpers.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Tovin::StandIns::StandInRecorder;
using Brenn::TypeCode;

namespace {

// Looked up anew on each use, because a restart of the runtime replaces the loaded types.
Brenn::Type& GlueProbe() { return *ScriptEngine::GetInstance().GetTypeByName("Game.GlueProbe"); }

// An unknown name gives -1, which the tests also use as an ID that no component has.
int32_t TypeId(const char* name)
{
    Brenn::Type* type = ScriptEngine::GetInstance().GetTypeByName(name);
    return type ? type->GetId() : -1;
}

// Result has to be named by the caller, as no argument tells it. A plain CallProbe("AddTag", id)
// therefore picks the overload below, which passes null for the result.
template <typename Result>
Result CallProbe(const char* method, uint64_t id)
{
    const void* arguments[] = {&id};
    const int32_t codes[] = {int32_t(TypeCode::UInt64)};
    Result result{};
    GlueProbe().InvokeStaticMethodRaw(method, arguments, codes, 1, &result);
    return result;
}

void CallProbe(const char* method, uint64_t id)
{
    const void* arguments[] = {&id};
    const int32_t codes[] = {int32_t(TypeCode::UInt64)};
    GlueProbe().InvokeStaticMethodRaw(method, arguments, codes, 1, nullptr);
}

class GlueRuntimeTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        // After the start of the runtime, so that nothing recorded during it is counted.
        StandInRecorder::Reset();
    }
    void TearDown() override
    {
        // Tests may or may not have started the scene. It is stopped while it is still the
        // engine's context.
        if (m_Scene->IsPlaying())
            m_Scene->OnRuntimeStop();
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        StandInRecorder::Reset();
    }
    size_t Recorded(const std::string& prefix)
    {
        size_t count = 0;
        // rfind from position 0 can match only at the start, so this is a prefix test, and each
        // match adds 1. A longer prefix narrows the count, for example to one entity or one
        // position.
        for (const std::string& call : StandInRecorder::GetCalls())
            count += call.rfind(prefix, 0) == 0;
        return count;
    }

    // Declared before the scene, so it is destroyed after it and still there when the scene goes.
    ScopedRecordingPhysics m_Physics{true};
    Ref<Scene> m_Scene = Ref<Scene>::Create("Glue");
};

} // namespace

TEST_F(GlueRuntimeTest, EveryFieldIsBoundByItsKey)
{
    const Brenn::ManagedAssembly& core = *ScriptEngine::GetInstance().GetCoreAssemblyData()->Assembly;
    const auto& calls = core.GetInternalCalls();
    const auto table = GetInternalCallTable();
    ASSERT_EQ(calls.size(), table.size());
    // Compares by position: the assembly must hold the calls in the order of the table. A table
    // entry X is expected under the name "Tovin.InternalCalls+X, Tovin-ScriptCore" with the same
    // function pointer.
    for (size_t i = 0; i < table.size(); i++) {
        EXPECT_EQ(Brenn::StringHelper::ConvertWideToUtf8(calls[i].Name),
                  std::string("Tovin.InternalCalls+") + table[i].Name + ", Tovin-ScriptCore");
        EXPECT_EQ(calls[i].NativeFunctionPtr, table[i].Function);
    }

    int32_t count = 0;
    GlueProbe().InvokeStaticMethodRaw("FieldCount", nullptr, nullptr, 0, &count);
    // A literal number, not the size of the table, so adding or removing a call means changing it
    // here and below.
    EXPECT_EQ(count, 555);
    GlueProbe().InvokeStaticMethodRaw("BoundFieldCount", nullptr, nullptr, 0, &count);
    EXPECT_EQ(count, 555);

    LogCapture log;
    // Starts at -1 so that the expected 0 must come from the script.
    int32_t sum = -1;
    GlueProbe().InvokeStaticMethodRaw("CallThroughTableTwice", nullptr, nullptr, 0, &sum);
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(log.Count("RobotManager handle 1 is not valid"), 1u) << log.Text();
    EXPECT_EQ(log.Count("RobotManager handle 3 is not valid"), 1u) << log.Text();
}

TEST_F(GlueRuntimeTest, ARestartLeavesTheNewCoreAssemblysComponentIds)
{
    // Run before and after the restart. The exact size of 27 matters as much as the lookups:
    // entries left from the old assembly would carry other IDs and make the maps larger.
    auto expectRegistered = [] {
        std::set<int32_t> ids;
        for (const char* name : {"Tovin.TransformComponent", "Tovin.MeshComponent", "Tovin.RigidBodyComponent",
                                 "Tovin.TextComponent", "Tovin.AudioComponent"})
            ids.insert(TypeId(name));
        EXPECT_EQ(ComponentAddFunctions.size(), 27u);
        EXPECT_EQ(ComponentHasFunctions.size(), 27u);
        EXPECT_EQ(ComponentRemoveFunctions.size(), 27u);
        // A class that was not found would have put -1 into the set, and the lookup of -1 fails
        // here.
        for (int32_t id : ids) {
            EXPECT_TRUE(ComponentAddFunctions.contains(id)) << id;
            EXPECT_TRUE(ComponentRemoveFunctions.contains(id)) << id;
        }
        EXPECT_FALSE(ComponentHasFunctions.contains(TypeId("Tovin.Entity")));
    };
    expectRegistered();
    // Kept as a number, since the type it came from goes away with the runtime.
    const int32_t before = TypeId("Tovin.TransformComponent");
    ScriptEngine::GetMutable().ShutdownRuntime();
    StartRuntime();
    EXPECT_NE(TypeId("Tovin.TransformComponent"), before) << "a new core assembly, new type ids";
    expectRegistered();
}

TEST_F(GlueRuntimeTest, ComponentCallsFromScripts)
{
    ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    Entity tagged = m_Scene->CreateEntity("Tagged");
    Entity early = m_Scene->CreateEntity("Early");
    CallProbe("AddRigidBody", early.GetUUID());
    EXPECT_TRUE(early.HasComponent<RigidBodyComponent>());
    EXPECT_EQ(Recorded("PhysicsScene::CreateBody"), 0u) << "not playing: no body from the add";

    m_Scene->OnRuntimeStart();
    // Drops what the start itself recorded, the body of the early entity included, so that only
    // the later add is counted.
    StandInRecorder::Reset();
    Entity late = m_Scene->CreateEntity("Late");
    CallProbe("AddRigidBody", late.GetUUID());
    EXPECT_EQ(Recorded("PhysicsScene::CreateBody " + std::to_string(late.GetHandle())), 1u) << "a body at once";

    LogCapture log;
    tagged.GetComponent<TagComponent>().Tag = "Kept";
    // The entity already has a tag: adding the component again must not replace it with a fresh
    // one.
    CallProbe("AddTag", tagged.GetUUID());
    EXPECT_EQ(tagged.GetComponent<TagComponent>().Tag, "Kept");

    // The entity has a submesh and no mesh component of its own, yet the question for a mesh is
    // answered with yes.
    late.AddComponent<SubmeshComponent>();
    EXPECT_EQ(CallProbe<int32_t>("HasMesh", late.GetUUID()), 1);
    EXPECT_EQ(CallProbe<int32_t>("HasMesh", tagged.GetUUID()), 0);
    EXPECT_EQ(CallProbe<int32_t>("RemoveTransform", late.GetUUID()), 1);
    EXPECT_FALSE(late.HasComponent<TransformComponent>());
    // Removing reports whether there was something to remove, so the second call gives 0.
    EXPECT_EQ(CallProbe<int32_t>("RemoveTransform", late.GetUUID()), 0);

    EXPECT_EQ(InternalCalls::Entity_HasComponent(tagged.GetUUID(), TypeId("Tovin.Entity")), 0) << "unregistered";
    EXPECT_EQ(InternalCalls::Entity_HasComponent(tagged.GetUUID(), -1), 0);
    EXPECT_EQ(InternalCalls::Entity_HasComponent(tagged.GetUUID(), TypeId("Tovin.TagComponent")), 1);
    EXPECT_EQ(InternalCalls::Entity_HasComponent(UUID(424242), TypeId("Tovin.TagComponent")), 0);
    // An unknown entity is passed over in silence by these three calls, unlike the transform call
    // at the end of the test, which reports it.
    InternalCalls::Entity_CreateComponent(UUID(424242), TypeId("Tovin.TagComponent"));
    EXPECT_EQ(InternalCalls::Entity_RemoveComponent(UUID(424242), TypeId("Tovin.TagComponent")), 0);
    EXPECT_FALSE(log.Contains("error: ")) << "nothing reported: " << log.Text();

    // A script's stale ID is reported and the player runs on.
    const uint64_t stale = 424242;
    const float x = 1.0f, y = 2.0f, z = 3.0f;
    // Each argument is passed by address, with its type code at the same index; the two arrays and
    // the count of 4 must stay in step.
    const void* arguments[] = {&stale, &x, &y, &z};
    const int32_t codes[] = {int32_t(TypeCode::UInt64), int32_t(TypeCode::Single), int32_t(TypeCode::Single),
                             int32_t(TypeCode::Single)};
    GlueProbe().InvokeStaticMethodRaw("SetTranslation", arguments, codes, 4, nullptr);
    EXPECT_TRUE(log.Contains("TransformComponent_SetTranslation: entity 424242 is not in the active scene")) << log.Text();
}

TEST_F(GlueRuntimeTest, TranslationFromAScriptMovesAStaticChildsBody)
{
    ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    m_Scene->OnRuntimeStart();
    Entity parent = m_Scene->CreateEntity("Parent");
    parent.GetComponent<TransformComponent>().Translation = {0.0f, 10.0f, 0.0f};
    Entity child = m_Scene->CreateEntity("Child");
    child.SetParent(parent);
    child.AddComponent<RigidBodyComponent>().BodyType = 0;
    // The body is put in by hand, so the recorder has something to receive the new position.
    m_Scene->GetPhysicsScene().As<RecordingPhysicsScene>()->AddRecordingBody(child);
    StandInRecorder::Reset();

    const uint64_t id = child.GetUUID();
    const float x = 1.0f, y = 2.0f, z = 3.0f;
    const void* arguments[] = {&id, &x, &y, &z};
    const int32_t codes[] = {int32_t(TypeCode::UInt64), int32_t(TypeCode::Single), int32_t(TypeCode::Single),
                             int32_t(TypeCode::Single)};
    GlueProbe().InvokeStaticMethodRaw("SetTranslation", arguments, codes, 4, nullptr);
    // The script sets and reads local values, so y stays 2. The body gets the world position: the
    // parent's y of 10 plus 2 makes 12, hence "1 12 3".
    EXPECT_EQ(CallProbe<float>("GetTranslationY", id), 2.0f);
    EXPECT_EQ(Recorded("PhysicsBody::SetTranslation 1 12 3"), 1u) << "the world value";

    // Earlier calls may have left messages in the shared queue, and the check below expects
    // exactly one.
    MessageQueue::Access([](std::vector<QueuedMessage>& list) { list.clear(); });
    int32_t seed = 7;
    const void* seedArgument[] = {&seed};
    const int32_t seedCode[] = {int32_t(TypeCode::Int32)};
    float sampled = 0.0f;
    GlueProbe().InvokeStaticMethodRaw("Noise", seedArgument, seedCode, 1, &sampled);
    // Two settings are read from one number: the 3 is the octaves and the .01 the frequency.
    EXPECT_FLOAT_EQ(sampled, 3.01f) << "frequency 0.01 and 3 octaves";
    MessageQueue::Access([](std::vector<QueuedMessage>& list) {
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].Text, "Probe ready");
    });
}

namespace {

// A program directory beside the build's: its DotNet is the build's, its core assembly what write leaves
// in Resources/Scripts (a variant's bytes, junk, nothing).
std::filesystem::path CoreVariantDirectory(const std::string& name,
                                           const std::function<void(const std::filesystem::path&)>& write)
{
    // The build can name an output directory; otherwise the system's temporary one serves.
    const char* output = std::getenv("TV_TEST_OUTPUT_DIR");
    const std::filesystem::path directory =
        (output ? std::filesystem::path(output) : std::filesystem::temp_directory_path()) / "TovinCoreVariants" / name;
    std::filesystem::create_directories(directory / "Resources" / "Scripts");
    std::error_code ignored;
    // A link from an earlier run has to go first, because creating one over it would throw.
    // Removing a symlink leaves the directory it points to alone.
    std::filesystem::remove(directory / "DotNet", ignored);
    std::filesystem::create_directory_symlink(ProgramDirectory / "DotNet", directory / "DotNet");
    // Clears the assembly of an earlier run. Otherwise copying a variant would fail on the
    // existing file, and the case that writes nothing would still find one.
    std::filesystem::remove(directory / "Resources" / "Scripts" / "Tovin-ScriptCore.dll", ignored);
    write(directory / "Resources" / "Scripts" / "Tovin-ScriptCore.dll");
    return directory;
}

void StartRuntimeIn(const std::filesystem::path& directory)
{
    // Set before Initialize, so that the engine starts with this directory. The hooks are global,
    // so the tests call this only inside the child process of a death test.
    ScriptEngineHooks::Get().ProgramDirectory = directory;
    Application::SetIsRuntime(true);
    ScriptEngine::GetMutable().Initialize();
    ScriptEngine::GetMutable().InitializeRuntime(nullptr);
}

} // namespace

// A core assembly that lacks a component class ends the start of the runtime.
TEST(GlueRuntimeDeathTest, AMissingComponentClassIsFatal)
{
    // GoogleTest runs suites whose names end in DeathTest before the others, so no fixture has
    // started a runtime in this process yet.
    struct Case {
        const char* Variant;
        const char* Expected;
    };
    // The expected texts are regular expressions: parentheses are escaped, and the line number is
    // left open so that edits to the source do not break the match.
    for (const Case& c : {Case{"WithoutText", "Verify Failed \\(Tovin/src/Tovin/Script/ScriptGlueHelpers:[0-9]+\\) : "
                                              "No C# component class found for Tovin.TextComponent!"},
                          Case{"WithoutRigidBody", "Verify Failed \\(Tovin/src/Tovin/Script/ScriptGlueHelpers:[0-9]+\\) : "
                                                   "No C# component class found for Tovin.RigidBodyComponent!"}}) {
        const std::filesystem::path directory = CoreVariantDirectory(c.Variant, [&](const std::filesystem::path& core) {
            std::filesystem::copy_file(std::filesystem::path(TV_CORE_VARIANTS_DIR) / c.Variant / "Tovin-ScriptCore.dll",
                                       core);
        });
        // A start that gets through reaches exit(0), which fails the test, since only code 1
        // together with the expected message passes.
        EXPECT_EXIT(
            {
                StartRuntimeIn(directory);
                std::exit(0);
            },
            testing::ExitedWithCode(1), c.Expected)
            << c.Variant;
    }
}

// A core assembly that does not load stops the start on that reason, before any class is looked for.
TEST(GlueRuntimeDeathTest, ACoreAssemblyThatDoesNotLoadIsTheFatalReason)
{
    struct Case {
        const char* Name;
        const char* Bytes; // null: no file
        const char* Reason;
    };
    // The two load statuses tell the cases apart: a file that is no assembly gives 2, no file at
    // all gives 1. Both have to appear in the message, so the reason is not lost behind a later
    // failure.
    for (const Case& c : {Case{"Damaged", "MZ and then nothing an assembly holds",
                               "not a .NET assembly \\(load status 2\\)"},
                          Case{"Missing", nullptr, "file not found \\(load status 1\\)"}}) {
        const std::filesystem::path directory = CoreVariantDirectory(c.Name, [&](const std::filesystem::path& core) {
            // Writing nothing leaves the place empty, because the directory's old assembly has
            // already been removed.
            if (c.Bytes)
                WriteTextFile(core, c.Bytes);
        });
        EXPECT_EXIT(
            {
                StartRuntimeIn(directory);
                std::exit(0);
            },
            testing::ExitedWithCode(1),
            std::string("Verify Failed \\(Tovin/src/Tovin/Script/ScriptEngine:[0-9]+\\) : The core script assembly "
                        "'.*/TovinCoreVariants/") +
                c.Name + "/Resources/Scripts/Tovin-ScriptCore.dll' could not be loaded: " + c.Reason)
            << c.Name;
    }
}
