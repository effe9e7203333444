/*
 * Covers MujocoSceneAsset, from the names and ranges it reads out of a model to the errors it logs
 * when loading fails, together with its cache of geom visuals and the MujocoJointStates helpers.
 * Loading is tested through files and through a packed blob, and a failure must still give a
 * usable but empty asset. The cache test runs two threads against one key and steers them with
 * atomics, so its outcome does not hang on timing. The helper test works on raw MuJoCo models that
 * it loads and frees itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include <unistd.h>

#include <fmt/format.h>

#include <mujoco/mujoco.h>

#include "Physics/MujocoTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"

using namespace Tovin;
using namespace Tovin::Testing;

TEST(MujocoSceneAssetTest, ActuatorsAndNamesFromTheModel)
{
    Ref<MujocoSceneAsset> asset = Ref<MujocoSceneAsset>::Create(MujocoData("Arm.xml"));
    ASSERT_EQ(asset->Actuators.size(), 3u);
    EXPECT_EQ(asset->GetActuator(0).Name, "a0");
    // An unnamed actuator gets a display name made from its index. "a1" therefore finds nothing
    // below, and a failed search gives null.
    EXPECT_EQ(asset->GetActuator(1).Name, "Actuator 1");
    EXPECT_EQ(asset->GetActuator(1).CtrlRange[0], -1.0) << "not control-limited: the range is not taken";
    EXPECT_EQ(asset->GetActuator(1).CtrlRange[1], 1.0);
    EXPECT_EQ(asset->FindActuator("a2")->CtrlRange[1], 3.0);
    EXPECT_EQ(asset->FindActuator("a1"), nullptr);
    EXPECT_EQ(asset->BodyAndSiteNames, (std::vector<std::string>{"base", "arm", "tip"}));
    // The index counts within BodyAndSiteNames and is no MuJoCo id: the world is left out of the
    // list, and sites follow the bodies.
    EXPECT_EQ(asset->FindBodyOrSiteIndex("tip"), 2);
    EXPECT_EQ(asset->FindBodyOrSiteIndex("world"), -1);
    EXPECT_EQ(asset->GetName(), "Arm");
    EXPECT_EQ(asset->GetActuator(0).GetValue(nullptr), 0.0);
    // The two rotations are opposite quarter turns about X: x is the sine of half the angle,
    // sin(45°) = 0.7071.
    EXPECT_FLOAT_EQ(asset->EngineToMjRotation.x, 0.70710677f);
    EXPECT_FLOAT_EQ(asset->MjToEngineRotation.x, -0.70710677f);
}

TEST(MujocoSceneAssetTest, FailuresLeaveAnEmptyAsset)
{
    TempDirectory dir;
    WriteTextFile(dir.Path() / "frame.xml", "<mujoco><worldbody><frame/></worldbody></mujoco>");
    WriteTextFile(dir.Path() / "broken.xml", "<mujoco>");
    // Make is a function so that the asset is created inside the loop, after the log capture has
    // started.
    struct Case {
        std::function<Ref<MujocoSceneAsset>()> Make;
        std::vector<std::string> Messages;
    };
    PackedScene packed;
    packed.Add("root.xml", "<mujoco/>");
    const Case cases[] = {
        {[&] { return Ref<MujocoSceneAsset>::Create(dir.Path() / "frame.xml"); },
         {"Failed to compile MuJoCo model from spec while constructing: " + (dir.Path() / "frame.xml").string(),
          "Schema violation"}},
        {[&] { return Ref<MujocoSceneAsset>::Create(dir.Path() / "broken.xml"); },
         {"Failed to parse XML into mjSpec while constructing: " + (dir.Path() / "broken.xml").string(),
          "MuJoCo XML Parse Error: XML parse error"}},
        {[&] {
             // The blob holds the 9 bytes of "<mujoco/>" while the entry claims 10, so it ends one
             // byte past the buffer.
             return Ref<MujocoSceneAsset>::Create("root.xml",
                                                  std::vector<MujocoPackedFile>{{"root.xml", 0, 10}},
                                                  Buffer::Copy(packed.Blob));
         },
         {"Packed file entry 'root.xml' is out of bounds (offset: 0, size: 10, buffer size: 9)",
          "Failed to create MuJoCo VFS for: root.xml"}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Ref<MujocoSceneAsset> asset = c.Make();
        EXPECT_TRUE(asset->Actuators.empty());
        EXPECT_TRUE(asset->BodyAndSiteNames.empty());
        for (const std::string& message : c.Messages)
            EXPECT_TRUE(log.Contains(message)) << message << "\n" << log.Text();
    }
    // The asset was handed a copy, so the test still has its own blob to release.
    packed.Blob.Release();
}

namespace {

// Whether the thread is blocked in the kernel (its state in /proc is 'S'): a thread that waits on a
// condition variable, and not one that runs or yields.
bool IsBlocked(pid_t thread)
{
    const std::string stat = ReadTextFile(fmt::format("/proc/self/task/{}/stat", thread));
    // The line reads like "123 (name) S ...". The name may itself contain spaces or parentheses,
    // so the state is looked for two characters after the last ')'. Text too short for that counts
    // as not blocked.
    const size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
}

} // namespace

// The second caller asks while the first one's creation is held open, and that creation ends only once
// the second caller is blocked waiting for it (or, wrongly, creates the visual itself).
TEST(MujocoSceneAssetTest, VisualCacheCreatesOncePerKey)
{
    Ref<MujocoSceneAsset> asset = Ref<MujocoSceneAsset>::Create(MujocoData("Arm.xml"));
    std::atomic<int> creations{0};
    std::atomic<pid_t> waiter{0};
    std::atomic<bool> release{false};
    // Counts on entry and not at the end, so the test can see that a creation is under way while
    // it is still held open.
    auto slow = [&] {
        creations++;
        while (!release)
            std::this_thread::yield();
        return AssetHandle(42);
    };
    AssetHandle first = 0, second = 0;
    std::thread a([&] { first = asset->GetOrCreateGeomVisual(7, slow); });
    // Thread b starts only once a is inside the creation, which settles who comes first.
    while (creations == 0)
        std::this_thread::yield();
    std::thread b([&] {
        // /proc lists threads by kernel id, which std::thread does not offer, so the thread
        // reports its own. Zero means not yet reported.
        waiter = pid_t(::gettid());
        second = asset->GetOrCreateGeomVisual(7, slow);
    });
    // The check on creations ends the wait if b enters slow as well; b would then spin there and
    // not block, and the loop would not finish.
    while (waiter == 0 || (!IsBlocked(waiter) && creations == 1))
        std::this_thread::yield();
    release = true;
    // first and second are plain variables, so they may be read only after both joins.
    a.join();
    b.join();
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(first, AssetHandle(42));
    EXPECT_EQ(second, AssetHandle(42));

    // Handle 0 stands for failure and must not be stored. Key 8 is new, since 7 already holds a
    // visual.
    int zeroCalls = 0;
    auto zero = [&] {
        zeroCalls++;
        return AssetHandle(0);
    };
    EXPECT_EQ(asset->GetOrCreateGeomVisual(8, zero), AssetHandle(0));
    EXPECT_EQ(asset->GetOrCreateGeomVisual(8, zero), AssetHandle(0));
    EXPECT_EQ(zeroCalls, 2) << "a failed creation is tried again";
}

TEST(MujocoSceneAssetTest, JointStateHelpers)
{
    MotionGraph::JointStates a, b, out;
    a.Assign({0.1, 1.0}, {2.0});
    b.Assign({1.1, 3.0}, {4.0});
    // out is longer than the inputs in both parts, and 9 marks what Lerp must leave alone. Values
    // holds positions first and then velocities, so the single velocity lands at index 3, behind
    // out's three positions.
    out.Assign({9.0, 9.0, 9.0}, {9.0, 9.0});
    MujocoJointStates::Lerp(a, b, 0.0f, out);
    EXPECT_EQ(out.Values, (std::vector<double>{double(0.1f), 1.0, 9.0, 2.0, 9.0})) << "single precision; the rest kept";
    MujocoJointStates::Lerp(a, b, 1.0f, out);
    EXPECT_EQ(out.Values[0], double(1.1f));
    EXPECT_EQ(out.Values[3], 4.0);

    std::string error;
    char text[1000];
    mjModel* plain = mj_loadXML(MujocoData("Pendulum.xml").c_str(), nullptr, text, sizeof(text));
    ASSERT_NE(plain, nullptr) << text;
    MotionGraph::JointStates rest;
    rest.Assign({7.0}, {7.0});
    // A value set here tells the default pose apart from a zeroed one. Without a keyframe the rest
    // pose is qpos0 with zero speeds, and both old 7s must go.
    plain->qpos0[0] = 0.25;
    MujocoJointStates::SetRestPose(rest, plain);
    EXPECT_EQ(rest.Values, (std::vector<double>{0.25, 0.0}));
    mj_deleteModel(plain);

    TempDirectory dir;
    WriteTextFile(dir.Path() / "key.xml", R"(<mujoco><worldbody><body><joint/><geom size="1"/></body></worldbody>
<keyframe><key qpos="0.5" qvel="1.5"/></keyframe></mujoco>)");
    mjModel* keyed = mj_loadXML((dir.Path() / "key.xml").c_str(), nullptr, text, sizeof(text));
    ASSERT_NE(keyed, nullptr) << text;
    // With a keyframe the pose and the speeds both come from it, not from qpos0.
    MujocoJointStates::SetRestPose(rest, keyed);
    EXPECT_EQ(rest.Values, (std::vector<double>{0.5, 1.5}));
    mjData* data = mj_makeData(keyed);
    // -3 is in neither the keyframe nor the default pose, so it can only come from the live data.
    data->qpos[0] = -3.0;
    MujocoJointStates::CopyFromData(rest, keyed, data);
    EXPECT_EQ(rest.Values[0], -3.0);
    mj_deleteData(data);
    mj_deleteModel(keyed);
}
