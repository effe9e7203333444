/*
 * Checks the values of scene settings in two forms, default-constructed and made by
 * CreateForNewScene, and what they do once handed to a TimeManager. A table of task blocks drives
 * the first and third tests, so both forms are read through the same accessor and a failure names
 * its block. The later tests add the blocks' tasks to a manager to see which runner and phase they
 * land in, then apply pacing to a new manager and read back budget, responsiveness and mode.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tovin/Core/TimeManager.h"
#include "Tovin/Scene/SceneSettings.h"

using namespace Tovin;

namespace {
    // A row holds what CreateForNewScene is expected to give for one block. The plain values are
    // the same for all rows, so the test spells them out once instead of storing them here.
    struct Block {
        const char* Key;
        // Null marks the Mujoco block: its member has the derived type MujocoTaskSettings, and C++
        // has no conversion from a pointer to such a member to this pointer type. BlockOf resolves
        // the null.
        TimeTaskSettings SceneSettings::*Member;
        bool Enabled;
        int32_t Phase;
        int32_t Priority;
    };

    // New-scene values of every block stored in the scene file.
    const Block Blocks[] = {
        { "OnPreUpdateSettings", &SceneSettings::OnPreUpdateSettings, false, 0, 0 },
        { "OnUpdateSettings", &SceneSettings::OnUpdateSettings, true, 1, 0 },
        { "OnPhysicsUpdateSettings", &SceneSettings::OnPhysicsUpdateSettings, true, 2, 0 },
        { "OnLateUpdateSettings", &SceneSettings::OnLateUpdateSettings, true, 3, 0 },
        { "OnPostUpdateSettings", &SceneSettings::OnPostUpdateSettings, false, 4, 0 },
        { "UpdateRobotControllersSettings", &SceneSettings::UpdateRobotControllersSettings, true, 1, 0 },
        { "UpdateAnimationSettings", &SceneSettings::UpdateAnimationSettings, true, 3, 100 },
        { "UpdateAudioSceneSubsystemSettings", &SceneSettings::UpdateAudioSceneSubsystemSettings, false, 4, 0 },
        { "UpdateExternalActionGateSettings", &SceneSettings::UpdateExternalActionGateSettings, false, 0, -1000000 },
        { "Box2DSettings", &SceneSettings::Box2DSettings, false, 2, 0 },
        { "JoltSettings", &SceneSettings::JoltSettings, true, 2, 0 },
        { "MujocoSettings", nullptr, true, 2, 0 },
        { "UpdateDataRecorderSettings", &SceneSettings::UpdateDataRecorderSettings, true, 0, 0 },
        { "UpdateDataCameraRecorderSettings", &SceneSettings::UpdateDataCameraRecorderSettings, true, 0, 0 },
    };

    // Both branches are lvalues and the derived one binds to its base, so the result refers into
    // the given settings without a copy. It is valid as long as those settings live.
    TimeTaskSettings& BlockOf(SceneSettings& settings, const Block& block)
    {
        return block.Member ? settings.*block.Member : settings.MujocoSettings;
    }
}

TEST(SceneSettingsTest, TaskBlocksHavePlainAndNewSceneDefaults)
{
    SceneSettings plain;
    SceneSettings fresh = SceneSettings::CreateForNewScene();
    for (const Block& block : Blocks) {
        SCOPED_TRACE(block.Key);
        const TimeTaskSettings& a = BlockOf(plain, block);
        EXPECT_FALSE(a.Enabled);
        EXPECT_EQ(a.Task.Runner.Name, "UnnamedRunner");
        EXPECT_EQ(a.Task.Runner.Frequency, 50.0);
        // The ID is what separates the two forms: 255 here against 0 for a new scene, while runner
        // name and frequency are equal in both. The third test shows what this does to task
        // placement.
        EXPECT_EQ(a.Task.Runner.ID, 255);
        EXPECT_EQ(a.Task.Phase, 2);
        EXPECT_EQ(a.Task.Priority, 0);
        EXPECT_EQ(a.Task.Callback, nullptr);

        const TimeTaskSettings& b = BlockOf(fresh, block);
        EXPECT_EQ(b.Enabled, block.Enabled);
        EXPECT_EQ(b.Task.Phase, block.Phase);
        EXPECT_EQ(b.Task.Priority, block.Priority);
        EXPECT_EQ(b.Task.Runner.ID, 0);
        EXPECT_EQ(b.Task.Runner.Name, "UnnamedRunner");
        EXPECT_EQ(b.Task.Runner.Frequency, 50.0);
    }

    // StepCaptureSettings has no row in the table, which covers the blocks stored in the scene
    // file, so its values are checked by hand.
    EXPECT_FALSE(plain.StepCaptureSettings.Enabled);
    EXPECT_EQ(plain.StepCaptureSettings.Task.Runner.ID, 255);
    EXPECT_TRUE(fresh.StepCaptureSettings.Enabled);
    EXPECT_EQ(fresh.StepCaptureSettings.Task.Runner.ID, 0);
    EXPECT_EQ(fresh.StepCaptureSettings.Task.Phase, 4);
    EXPECT_EQ(fresh.StepCaptureSettings.Task.Priority, 0);
}

TEST(SceneSettingsTest, PacingMujocoObserverAndCameraDefaults)
{
    // Everything checked in this loop must be equal in both forms. Substeps differs between them
    // (1 and 10) and is therefore checked after the loop.
    for (const SceneSettings& settings : { SceneSettings(), SceneSettings::CreateForNewScene() }) {
        EXPECT_EQ(settings.TimeMode, SceneTimeMode::LowPerformanceDeterministic);
        EXPECT_FALSE(settings.DisableViewportInHighPerformanceMode);
        EXPECT_TRUE(settings.StrictUIResponsiveness);
        EXPECT_EQ(settings.StrictUIHz, 60);
        EXPECT_TRUE(settings.AutoDisableResponsiveness);
        EXPECT_FALSE(settings.FreeStepEnabled);
        EXPECT_TRUE(settings.TimeRunners.empty());

        const MujocoTaskSettings& mujoco = settings.MujocoSettings;
        EXPECT_EQ(mujoco.Mode, 2);
        EXPECT_EQ(mujoco.DefaultBackend, 1);
        EXPECT_TRUE(mujoco.VHACDInternalThreading);
        EXPECT_FALSE(mujoco.ConcurrentBaking);
        EXPECT_EQ(mujoco.VHACDMaxVerticesPerHull, 128u);
        EXPECT_EQ(mujoco.VolumeErrorPct, 1.0f);
        EXPECT_EQ(mujoco.MaxRecursionDepth, 10u);
        EXPECT_EQ(mujoco.MaxVoxelResolution, 400000u);
        EXPECT_EQ(mujoco.MaxThreshold, 0.05f);

        const ObserverConfig& observer = settings.ObserverConfig;
        EXPECT_EQ(observer.TotalEpisodes, 300u);
        EXPECT_EQ(observer.FilesPerChunk, 40u);
        EXPECT_EQ(observer.MaxDataFileSizeMB, 100u);
        EXPECT_EQ(observer.MaxVideoFileSizeMB, 200u);
        EXPECT_EQ(observer.EpisodesPerFile, 1u);
        EXPECT_EQ(observer.MaxEpisodeDurationSeconds, 90u);
        EXPECT_EQ(observer.DataHz, 30.0);
        EXPECT_EQ(observer.VideoFramerate, 30.0);
        EXPECT_EQ(observer.PixelFormat, PixelFormat::RGBA);
        EXPECT_EQ(observer.VideoCodec, VideoCodec::H264);
        EXPECT_EQ(observer.DataRecordMode, DataRecordMode::RobotArm);
        EXPECT_EQ(observer.DataWriteMode, DataWriteMode::Parquet);
        EXPECT_EQ(observer.VideoMethod, VideoMethod::FFmpegGeneric);
        EXPECT_TRUE(observer.EnableRecordVideo);
        EXPECT_TRUE(observer.EnableRecordData);
        EXPECT_TRUE(observer.EnableMaskJitter);
        EXPECT_FALSE(observer.EnableRecordMasks);
        EXPECT_FALSE(observer.EnableDiscardFailedEpisodes);
        EXPECT_TRUE(observer.OutputDirectory.empty());
        EXPECT_TRUE(observer.Cameras.empty());
        EXPECT_TRUE(observer.RegisteredTasks.empty());

        const EditorCameraSettings& camera = settings.EditorCamera;
        EXPECT_EQ(camera.Position, glm::vec3(-5.0f, 5.0f, 5.0f));
        EXPECT_EQ(camera.FocalPoint, glm::vec3(0.0f));
        // The distance is the length from Position to FocalPoint: sqrt(25 + 25 + 25) = 5 *
        // sqrt(3), about 8.66. A change to either point has to change this value as well.
        EXPECT_FLOAT_EQ(camera.Distance, 5.0f * std::sqrt(3.0f));
        EXPECT_FLOAT_EQ(camera.Pitch, float(M_PI / 4.0));
        EXPECT_FLOAT_EQ(camera.Yaw, float(3.0 * M_PI / 4.0));
    }
    EXPECT_EQ(SceneSettings().MujocoSettings.Substeps, 1);
    EXPECT_EQ(SceneSettings::CreateForNewScene().MujocoSettings.Substeps, 10);
}

TEST(SceneSettingsTest, PlainBlocksShareOneRunnerAndNewSceneBlocksBindToRunnerZero)
{
    SceneSettings plain;
    TimeManager manager;
    for (const Block& block : Blocks) {
        // Works on a copy, so plain keeps its values. For the Mujoco block this copies just the
        // TimeTaskSettings part, which is all that AddTask needs.
        TimeTaskSettings settings = BlockOf(plain, block);
        settings.Enabled = true;
        manager.AddTask(settings.Task);
    }
    // All tasks carry the same runner name and frequency, so the first one brings a runner into
    // being and the rest join it. Their common phase 2 puts all 14 into Tasks[2]. The ASSERT
    // guards the GetRunner(0) calls below.
    ASSERT_EQ(manager.GetRunnerCount(), 1u);
    EXPECT_EQ(manager.GetRunner(0).Name, "UnnamedRunner");
    EXPECT_EQ(manager.GetRunner(0).Frequency, 50.0);
    EXPECT_EQ(manager.GetRunner(0).Tasks[2].size(), std::size(Blocks));

    TimeManager scene;
    scene.AddRunner(50.0, "Robot");
    scene.AddRunner(30.0, "Capture");
    // The task still says "UnnamedRunner", which matches neither runner, yet it lands on "Robot":
    // ID 0 decides, and no third runner appears. Its phase 1 selects Tasks[1].
    scene.AddTask(SceneSettings::CreateForNewScene().OnUpdateSettings.Task);
    EXPECT_EQ(scene.GetRunnerCount(), 2u);
    EXPECT_EQ(scene.GetRunner(0).Tasks[1].size(), 1u);
    EXPECT_TRUE(scene.GetRunner(1).Tasks[1].empty());
}

TEST(SceneSettingsTest, PacingSetsModeResponsivenessAndStrictBudget)
{
    // The strict budget is 1 / Hz with no special case for odd rates: 0 gives infinity and -60
    // gives a negative time. The frame budget stays usable all the same: for this 0.125 s frame it
    // is 0.119 at 0 Hz, 0.001 at -60 Hz, and the plain 1/120 at 120 Hz.
    struct Case {
        int64_t Hz;
        double StrictBudget;
        double FrameBudget; // first frame of 1/8 s
    };
    const Case cases[] = {
        { 120, 1.0 / 120.0, 1.0 / 120.0 },
        { 0, std::numeric_limits<double>::infinity(), 0.119 },
        { -60, -1.0 / 60.0, 0.001 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Hz);
        SceneSettings settings;
        settings.StrictUIHz = c.Hz;
        TimeManager manager;
        settings.ApplyPacing(manager);
        // Exact comparison fits here, because the same division gives the same double and infinity
        // equals itself.
        EXPECT_EQ(manager.GetStrictBudget(), c.StrictBudget);
        EXPECT_TRUE(manager.GetStrictResponsiveness());
        // 0.125 has an exact binary form, so the float adds no rounding error to the budget. The
        // manager is new in each round, which makes this its first frame.
        manager.Update(Timestep(0.125f));
        EXPECT_NEAR(manager.GetFrameBudget(), c.FrameBudget, 1e-12);
    }

    SceneSettings settings;
    // Both values differ from the defaults, so reading them back shows that ApplyPacing passed
    // them on.
    settings.TimeMode = SceneTimeMode::RealtimeNonDeterministic;
    settings.StrictUIResponsiveness = false;
    TimeManager manager;
    settings.ApplyPacing(manager);
    EXPECT_EQ(manager.GetSimulationMode(), SceneTimeMode::RealtimeNonDeterministic);
    EXPECT_FALSE(manager.GetStrictResponsiveness());
}
