/*
 * Tests the checks that script calls share: finding the scene, entity and component, testing
 * arguments, limiting repeated reports and caching look-ups. A broken precondition is logged as a
 * failed verify and a bad argument as a warning; in both cases the call returns a default and
 * changes nothing. Reports are limited by call name, so tests that expect a second line from the
 * same name must reset the limiter or move the clock. The fixture supplies a clock that stands
 * still until a test advances it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "InternalCalls.g.h"
#include "Support/LogCapture.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class ScriptCallTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The clock lambda holds a pointer to this fixture, so TearDown has to replace it before
        // the fixture is destroyed.
        ScriptCall::ResetReports([this] { return m_Now; });
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        m_Named = m_Scene->CreateEntity("Named");
        // An entity made without a name gets no TagComponent, which the first test relies on.
        m_Untagged = m_Scene->CreateEntity();
    }
    void TearDown() override
    {
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        ScriptCall::ResetReports();
    }

    std::chrono::steady_clock::time_point m_Now{};
    Ref<Scene> m_Scene = Ref<Scene>::Create("Calls");
    Entity m_Named;
    Entity m_Untagged;
};

} // namespace

TEST_F(ScriptCallTest, BrokenPreconditionsNameTheCallTheEntityAndTheComponent)
{
    const uint64_t named = m_Named.GetUUID(), untagged = m_Untagged.GetUUID();
    struct Case {
        const char* Name;
        bool Scene;
        uint64_t Entity;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {"NoScene", false, named, "TransformComponent_GetTranslation: no active scene"},
        {"Unknown", true, 12345, "TransformComponent_GetTranslation: entity 12345 is not in the active scene"},
        {"ZeroID", true, 0, "TransformComponent_GetTranslation: entity 0 is not in the active scene"},
    };
    for (const Case& c : cases) {
        // The cases share one call name, so without this reset only the first would write its
        // line.
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(c.Scene ? m_Scene : nullptr);
        LogCapture log;
        glm::vec3 kept(9.0f);
        InternalCalls::TransformComponent_GetTranslation(c.Entity, &kept);
        // A failed getter leaves the caller's output as it was.
        EXPECT_EQ(kept, glm::vec3(9.0f)) << c.Name;
        // The generated body's reports name its row in the list.
        EXPECT_TRUE(log.Contains("error: [Scripting] Verify Failed (Tovin/src/Tovin/Script/InternalCalls:")) << log.Text();
        EXPECT_TRUE(log.Contains(") : " + c.Expected)) << c.Name << ": " << log.Text();
    }

    ScriptEngine::GetMutable().SetSceneContext(m_Scene);
    LogCapture log;
    // These calls have names not used above, so the limiter does not hold their reports back.
    // Failures return the type's default: 0 here and a null string below.
    EXPECT_EQ(InternalCalls::TaskComponent_GetPendingTaskCount(named), 0);
    EXPECT_TRUE(InternalCalls::TagComponent_GetTag(untagged).IsNull());
    // The report adds the entity's tag in brackets when there is one; the untagged entity below is
    // named by its ID alone.
    EXPECT_TRUE(log.Contains(fmt::format("TaskComponent_GetPendingTaskCount: entity {} (\"Named\") has no TaskComponent", named)))
        << log.Text();
    EXPECT_TRUE(log.Contains(fmt::format("TagComponent_GetTag: entity {} has no TagComponent", untagged))) << log.Text();

    // A hand-written body's reports name its own source line.
    ScriptCall call("Probe_Call");
    // The report gives the line where the ScriptCall was built, not the line of the check that
    // failed. This statement must therefore stay directly below the construction.
    const int line = __LINE__ - 1;
    EXPECT_FALSE(call.Entity(777).IsValid());
    EXPECT_TRUE(log.Contains(fmt::format("Verify Failed (Tovin/tests/Script/ScriptCallTest:{}) : Probe_Call: entity 777", line)))
        << log.Text();
}

TEST_F(ScriptCallTest, BadArgumentsAreWarningsAndChangeNothing)
{
    m_Named.GetComponent<TransformComponent>().Translation = {1.0f, 2.0f, 3.0f};
    LogCapture log;
    glm::vec3 notFinite(NaN, 0.0f, 0.0f), infinite(0.0f, INFINITY, 0.0f);
    InternalCalls::TransformComponent_SetTranslation(m_Named.GetUUID(), &notFinite);
    InternalCalls::TransformComponent_SetScale(m_Named.GetUUID(), &infinite);
    // Also refused, but its report is held back: the same call name has just reported and the
    // clock has not moved. The count further down relies on this.
    InternalCalls::TransformComponent_SetTranslation(m_Named.GetUUID(), nullptr);
    InternalCalls::TransformComponent_GetScale(m_Named.GetUUID(), nullptr);
    InternalCalls::TagComponent_SetTag(m_Named.GetUUID(), Brenn::String{});
    EXPECT_EQ(m_Named.GetComponent<TransformComponent>().Translation, glm::vec3(1.0f, 2.0f, 3.0f));
    // The scale keeps its default of 1, so the infinite one was not written.
    EXPECT_EQ(m_Named.GetComponent<TransformComponent>().Scale, glm::vec3(1.0f));
    EXPECT_EQ(m_Named.GetComponent<TagComponent>().Tag, "Named");

    // The last value is the element count: -2 is invalid in itself, and 3 is invalid because there
    // is no data behind it.
    Brenn::InteropArray<float> negative{nullptr, 0, -2}, empty{nullptr, 0, 3}, none{};
    ScriptCall arrays("Probe_Arrays");
    EXPECT_FALSE(arrays.ArrayIn(&negative, "values"));
    // Both array failures use the name Probe_Arrays, so the second would be held back without
    // this.
    ScriptCall::ResetReports();
    EXPECT_FALSE(ScriptCall("Probe_Arrays").ArrayIn(&empty, "values"));
    EXPECT_FALSE(ScriptCall("Probe_Null").ArrayIn<float>(nullptr, "values"));
    EXPECT_TRUE(ScriptCall("Probe_Empty").ArrayIn(&none, "values")) << "count 0 without data is an empty array";

    for (const char* expected : {"warning: [Scripting] TransformComponent_SetTranslation: argument 'translation' is not finite",
                                 "warning: [Scripting] TransformComponent_SetScale: argument 'scale' is not finite",
                                 "warning: [Scripting] TagComponent_SetTag: argument 'tag' is null",
                                 "warning: [Scripting] TransformComponent_GetScale: argument 'scale' is null",
                                 "warning: [Scripting] Probe_Arrays: argument 'values' has a negative count -2",
                                 "warning: [Scripting] Probe_Arrays: argument 'values' has count 3 and no data",
                                 "warning: [Scripting] Probe_Null: argument 'values' is null"})
        EXPECT_TRUE(log.Contains(expected)) << expected << "\n" << log.Text();
    EXPECT_EQ(log.Count("TransformComponent_SetTranslation:"), 1u) << "the null pointer within the same second";
    EXPECT_FALSE(log.Contains("Probe_Empty"));
    EXPECT_FALSE(log.Contains("Verify Failed")) << "arguments are no broken precondition";
}

// The cached fast path tests a translation's three elements at once: a non-finite one in any of them is
// refused as the checked body refuses it, and every finite value, however large or small, is written whole.
TEST_F(ScriptCallTest, ACachedTranslationWriteTestsEveryElement)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const uint64_t id = m_Named.GetUUID();
    glm::vec3 start(1.0f, 2.0f, 3.0f);
    InternalCalls::TransformComponent_SetTranslation(id, &start); // now cached
    LogCapture log;
    // Puts a NaN and an infinity into each position in turn, so a test that skips one element is
    // caught. The infinities have both signs, since a comparison against a single bound would let
    // one of them through.
    for (glm::vec3 bad : {glm::vec3(NaN, 0, 0), glm::vec3(0, NaN, 0), glm::vec3(0, 0, NaN), glm::vec3(inf, 0, 0),
                          glm::vec3(0, -inf, 0), glm::vec3(0, 0, inf), glm::vec3(-NaN, -NaN, -NaN)}) {
        InternalCalls::TransformComponent_SetTranslation(id, &bad);
        EXPECT_EQ(m_Named.GetComponent<TransformComponent>().Translation, start)
            << bad.x << " " << bad.y << " " << bad.z;
    }
    // Seven refused writes under one name on a standing clock; only the first report is looked
    // for.
    EXPECT_TRUE(log.Contains("TransformComponent_SetTranslation: argument 'translation' is not finite")) << log.Text();
    const float largest = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
    // These values catch a finiteness test that does arithmetic across elements: squaring the
    // largest float overflows to infinity and would refuse a finite vector. The smallest denormal
    // shows whether tiny values are flushed to zero.
    for (glm::vec3 good : {glm::vec3(largest, -largest, tiny), glm::vec3(-0.0f, -tiny, 4.5f), glm::vec3(7, 8, 9)}) {
        InternalCalls::TransformComponent_SetTranslation(id, &good);
        const glm::vec3 written = m_Named.GetComponent<TransformComponent>().Translation;
        // Compares bytes because -0.0f == 0.0f, so an ordinary comparison would miss a lost sign.
        EXPECT_EQ(std::memcmp(&written, &good, sizeof(good)), 0) << good.x << " " << good.y << " " << good.z;
    }
}

TEST_F(ScriptCallTest, EachCallNameWritesAtMostOneLineASecond)
{
    LogCapture log;
    glm::vec3 out;
    // The first call writes a line and the other two are held back and counted.
    for (int i = 0; i < 3; i++)
        InternalCalls::TransformComponent_GetTranslation(4242, &out);
    InternalCalls::TransformComponent_GetScale(4242, &out);
    EXPECT_EQ(log.Count("TransformComponent_GetTranslation: entity 4242"), 1u) << log.Text();
    EXPECT_EQ(log.Count("TransformComponent_GetScale: entity 4242"), 1u) << "a name of its own";

    // 900 ms after the first line, still within the second: the held count rises to three.
    m_Now += std::chrono::milliseconds(900);
    InternalCalls::TransformComponent_GetTranslation(4242, &out);
    EXPECT_EQ(log.Count("TransformComponent_GetTranslation: entity 4242"), 1u);
    // Now 1100 ms after the first line, so a second line is written with the three held calls, and
    // the count starts again.
    m_Now += std::chrono::milliseconds(200);
    InternalCalls::TransformComponent_GetTranslation(4242, &out);
    EXPECT_TRUE(log.Contains("TransformComponent_GetTranslation: entity 4242 is not in the active scene (and 3 more "
                             "since the last report)"))
        << log.Text();
    // Nothing was held back since the second line, so the third carries no count.
    m_Now += std::chrono::seconds(2);
    InternalCalls::TransformComponent_GetTranslation(4242, &out);
    EXPECT_EQ(log.Count("TransformComponent_GetTranslation: entity 4242"), 3u);
    EXPECT_EQ(log.Count("more since the last report"), 1u) << "nothing held back before the third line";
}

TEST_F(ScriptCallTest, FieldRowsReadAndWriteTheirMember)
{
    const uint64_t id = m_Named.GetUUID();
    // Text outside ASCII, so a lossy conversion in either direction would show.
    Brenn::String text = Brenn::String::New("Größe");
    InternalCalls::TagComponent_SetTag(id, text);
    // Freed before the tag is checked, so the component must hold its own copy of the text.
    text.Free();
    EXPECT_EQ(m_Named.GetComponent<TagComponent>().Tag, "Größe");
    Brenn::String read = InternalCalls::TagComponent_GetTag(id);
    EXPECT_EQ(read, std::string_view("Größe"));
    read.Free();

    m_Named.AddComponent<TaskComponent>();
    InternalCalls::TaskComponent_SetIsActive(id, 7);
    InternalCalls::TaskComponent_SetPendingTaskCount(id, -3);
    EXPECT_TRUE(m_Named.GetComponent<TaskComponent>().IsActive) << "any non-zero bool is true";
    // The stored 7 became true and reads back as 1.
    EXPECT_EQ(InternalCalls::TaskComponent_GetIsActive(id), 1);
    EXPECT_EQ(InternalCalls::TaskComponent_GetPendingTaskCount(id), -3);

    // An angle beyond a full turn shows that the Euler angles are kept as set: deriving them from
    // the quaternion would give about 0.72, which is 7 minus two pi.
    m_Named.GetComponent<TransformComponent>().SetRotationEuler({0.0f, 0.0f, 7.0f});
    glm::vec3 euler(0.0f), scale(2.0f, 3.0f, 4.0f);
    // All zeros is no rotation, so the comparison below fails if the call writes nothing.
    glm::quat quat(0.0f, 0.0f, 0.0f, 0.0f);
    InternalCalls::TransformComponent_GetRotation(id, &euler);
    InternalCalls::TransformComponent_GetRotationQuat(id, &quat);
    EXPECT_EQ(euler, glm::vec3(0.0f, 0.0f, 7.0f));
    EXPECT_EQ(quat, m_Named.GetComponent<TransformComponent>().Rotation);

    LogCapture log;
    InternalCalls::TransformComponent_SetScale(id, &scale);
    InternalCalls::TransformComponent_SetScale(98765, &scale);
    EXPECT_EQ(m_Named.GetComponent<TransformComponent>().Scale, scale);
    EXPECT_EQ(log.Text(), "") << "SetScale is lenient: an unknown entity does nothing and says nothing";
}

// The reports find a call's repeat count by where its name lies; a buffer reused for another name of the
// same length must not count the second call as a repeat of the first.
TEST_F(ScriptCallTest, ANameInAReusedBufferIsItsOwnCall)
{
    LogCapture log;
    // Both names have eleven characters, so the assignment further down keeps the address and
    // length and changes only the text.
    std::string name = "Probe_First";
    ScriptCall(name).ReportWarning("failed");
    ScriptCall(name).ReportWarning("failed");
    name = "Probe_Other";
    ScriptCall(name).ReportWarning("failed");
    EXPECT_EQ(log.Count("Probe_First: failed"), 1u) << log.Text();
    // The clock stands still, so a count shared with Probe_First would have held this line back.
    EXPECT_EQ(log.Count("Probe_Other: failed"), 1u) << "a first report of its own\n" << log.Text();

    // Exactly one second is enough for a new line. The one held call of Probe_First is still
    // counted, although another name used the same buffer in between.
    m_Now += std::chrono::seconds(1);
    name = "Probe_First";
    ScriptCall(name).ReportWarning("failed");
    EXPECT_TRUE(log.Contains("Probe_First: failed (and 1 more since the last report)")) << log.Text();

    // A writable array is no literal: its text is compared as a string's is.
    char array[] = "Probe_Array1";
    ScriptCall(array).ReportWarning("failed");
    // Copies all 13 bytes, terminator included, so the address and length stay the same and only
    // the last character differs.
    std::memcpy(array, "Probe_Array2", sizeof(array));
    ScriptCall(array).ReportWarning("failed");
    EXPECT_EQ(log.Count("Probe_Array2: failed"), 1u) << log.Text();
}

// The calls keep what they found lately, a miss included. Each change below ends what the call before it kept:
// after it, the same call must read the scene as it is now, never a destroyed entity, a reused UUID's old
// entity or a record's old address.
TEST_F(ScriptCallTest, CachedLookUpsNeverOutliveWhatTheyFound)
{
    // A copy, because the cases go on using this ID after m_Named has been destroyed.
    const UUID id = m_Named.GetUUID();
    const UUID absent = 4243;
    // Starts at -1 so that a failed read, which leaves the output alone, can be told from the
    // values the cases write.
    auto translationOf = [](UUID entity) {
        glm::vec3 out(-1.0f);
        InternalCalls::TransformComponent_GetTranslation(entity, &out);
        return out.x;
    };
    // Writes to the component directly. Going through a script call could refresh the cached
    // look-up and hide a stale one.
    auto setX = [](Entity entity, float x) { entity.GetComponent<TransformComponent>().Translation.x = x; };
    Ref<Scene> other = Ref<Scene>::Create("Other");

    // Each case reads once to fill the cache, makes its change and reads again. Read is the entity
    // looked up, and Expected is the x that the second read must give.
    struct Case {
        const char* Name;
        UUID Read;
        std::function<void()> Change;
        float Expected; // -1: not in the scene (reported)
    };
    // The order matters, as cases build on each other: the destroyed entity's UUID is given to a
    // new one, and the absent UUID is created before its map entry is erased. That erase leaves
    // the entity itself in the registry, so the miss expected there comes from the UUID map alone.
    const Case cases[] = {
        {"a record moved by another's removal", id,
         [&] {
             Entity first = m_Scene->CreateEntity("First");
             m_Named.RemoveComponentIfExists<TransformComponent>();
             m_Named.AddComponent<TransformComponent>(); // now the last record
             // Leaves 2 in the record's old place, while 3 is written after the move. A look-up
             // that kept the old address would not read the expected 3.
             setX(m_Named, 2.0f);
             first.RemoveComponentIfExists<TransformComponent>(); // moves the last record into its place
             setX(m_Named, 3.0f);
         },
         3.0f},
        {"the pool grown", id,
         [&] {
             for (int i = 0; i < 300; i++)
                 m_Scene->CreateEntity();
             setX(m_Named, 4.0f);
         },
         4.0f},
        {"the pool sorted", id,
         [&] {
             m_Scene->GetRegistry().Sort<TransformComponent>(
                 [](const TransformComponent& a, const TransformComponent& b) { return a.Translation.x > b.Translation.x; });
             setX(m_Named, 5.0f);
         },
         5.0f},
        {"the entity destroyed", id, [&] { m_Scene->DestroyEntity(m_Named); }, -1.0f},
        {"its UUID given to a new entity", id,
         [&] { setX(m_Scene->CreateEntityWithID(id, EntityDomain::Client, "Again"), 6.0f); }, 6.0f},
        {"a missing UUID made", absent,
         [&] { setX(m_Scene->CreateEntityWithID(absent, EntityDomain::Client, "Late"), 7.0f); }, 7.0f},
        {"the map written", absent,
         [&] { m_Scene->GetEntityMap().erase(absent); }, -1.0f},
        {"another scene active", id,
         [&] {
             // The same UUID now exists in both scenes with different values, 6 in m_Scene and 8
             // here, so a cache keyed by the UUID alone would return 6.
             setX(other->CreateEntityWithID(id, EntityDomain::Client, "Elsewhere"), 8.0f);
             ScriptEngine::GetMutable().SetSceneContext(other);
         },
         8.0f},
    };
    for (const Case& c : cases) {
        translationOf(c.Read); // kept
        c.Change();
        // The first read may have reported a miss, which would hold back the report expected from
        // the second.
        ScriptCall::ResetReports();
        LogCapture log;
        EXPECT_EQ(translationOf(c.Read), c.Expected) << c.Name;
        // Checks both directions: a missing entity must be reported, and a found one must not be.
        EXPECT_EQ(log.Contains(fmt::format("entity {} is not in the active scene", uint64_t(c.Read))), c.Expected == -1.0f)
            << c.Name << ": " << log.Text();
    }

    // A kept record is written through as well as read.
    Entity lamp = other->CreateEntity("Lamp");
    // The last case left this other scene active, so the lamp has to be made there for the calls
    // to find it.
    lamp.AddComponent<PointLightComponent>();
    InternalCalls::PointLightComponent_SetIntensity(lamp.GetUUID(), 2.0f);
    lamp.RemoveComponentIfExists<PointLightComponent>();
    LogCapture log;
    // The set before the removal cached the light's record. This one must notice that it is gone
    // and report it instead of writing to the old address.
    InternalCalls::PointLightComponent_SetIntensity(lamp.GetUUID(), 3.0f);
    EXPECT_TRUE(log.Contains("has no PointLightComponent")) << log.Text();
    lamp.AddComponent<PointLightComponent>();
    InternalCalls::PointLightComponent_SetIntensity(lamp.GetUUID(), 4.0f);
    // The light added again is found at once, so the miss just reported was not kept either.
    EXPECT_EQ(lamp.GetComponent<PointLightComponent>().Intensity, 4.0f);

    // With no scene active, nothing kept is written through.
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    // SetIntensity has already reported the missing component, so its next line could be held back
    // without this.
    ScriptCall::ResetReports();
    LogCapture none;
    InternalCalls::PointLightComponent_SetIntensity(lamp.GetUUID(), 5.0f);
    // The lamp and its light still exist, and only the active scene is gone. The intensity staying
    // at 4 shows that the cached record was not used.
    EXPECT_EQ(lamp.GetComponent<PointLightComponent>().Intensity, 4.0f);
    EXPECT_TRUE(none.Contains("PointLightComponent_SetIntensity: no active scene")) << none.Text();
}

// On the repeat limit's own clock, a call that fails without pause writes its first line and then one a
// second: three lines over two and a half seconds, each after the first with the exact count of the calls
// held back since the line before (held back on the thread's own bound, without the limiter).
TEST_F(ScriptCallTest, OnTheReportClockAFailingCallWritesOneLineASecond)
{
    // Puts back the limiter's own clock in place of the fixture's standing one; otherwise a single
    // line would be written however long the loop ran.
    ScriptCall::ResetReports();
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    uint64_t calls = 0;
    std::vector<uint64_t> lineCalls; // the call that wrote each line
    size_t length = 0;
    glm::vec3 out;
    // Lines are due at about 0, 1 and 2 seconds. The spare half second keeps the third inside the
    // loop and a fourth out of it.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500)) {
        InternalCalls::TransformComponent_GetTranslation(4244, &out);
        calls++;
        // The log grows only when a call writes a line, so a change in length marks the current
        // call as the writer.
        if (const size_t now = log.Text().size(); now != length) {
            length = now;
            lineCalls.push_back(calls);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(log.Count("TransformComponent_GetTranslation: entity 4244 is not in the active scene"), 3u) << log.Text();
    ASSERT_EQ(lineCalls.size(), 3u) << log.Text();
    // Starts at the second line, as the first has nothing before it. If calls 1 and 4001 wrote
    // lines, the 3999 calls between them were held back: 4001 - 1 - 1.
    for (size_t line = 1; line < lineCalls.size(); line++)
        EXPECT_TRUE(log.Contains(fmt::format("(and {} more since the last report)", lineCalls[line] - lineCalls[line - 1] - 1)))
            << log.Text();
    // Makes sure the loop really ran fast enough for many calls to be held back.
    EXPECT_GT(calls, 100u);
}
