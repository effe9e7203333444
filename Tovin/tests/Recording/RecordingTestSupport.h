/*
 * Gives recording tests a scene that is ready to record, and a fake video writer that notes the
 * calls made to it. A test derives from RecordingTest for the renderer and assets, builds a
 * RecordingScene, adds roots and drives the observer with Tick; the session then lies under
 * Session(). ScopedFakeVideoWriters replaces the video writer factory while it lives and must
 * exist before the recorder asks for writers.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Scene/SceneTestSupport.h"
#include "Support/NullRenderer.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Recording/Observer.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Recording/SessionClock.h"
#include "Tovin/Recording/Writers/VideoWriter.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"

namespace Tovin::Testing {

inline std::filesystem::path RecordingData(const std::string& name)
{
    return std::filesystem::path(TV_TEST_DATA_DIR) / name;
}

// The renderer (MuJoCo visuals carry materials) and the asset manager the recording scenes use; one per test.
class RecordingTest : public testing::Test {
protected:
    NullRendererScope m_Renderer;
    ScopedRuntimeAssets m_Assets;
};

// A scene whose data task is enabled, recording into a temporary directory with a fixed session time;
// MuJoCo roots are added from MJCF files.
class RecordingScene {
public:
    RecordingScene()
    {
        // A fixed time makes the session directory predictable for Session(). It is set on the
        // clock class, not on this scene, so scenes alive together share it and the first one
        // destroyed changes it for the others.
        SessionClock::SetTimestampForTesting("2026-01-31_14-05-09");
        SceneSettings& settings = Scene->GetSettings();
        settings.UpdateDataRecorderSettings.Enabled = true;
        ObserverConfig& config = settings.ObserverConfig;
        config.OutputDirectory = Output.Path();
        config.EnableRecordVideo = false;
    }
    ~RecordingScene() { SessionClock::SetTimestampForTesting(""); }

    ObserverConfig& Config() { return Scene->GetSettings().ObserverConfig; }
    // The return type needs its namespace because this member function hides the class of the same
    // name; the Scene member below does so too.
    Tovin::Observer& Observer() { return SceneRecording::GetObserver(*Scene); }
    std::filesystem::path Session(const std::string& suffix = "") const
    {
        return Output.Path() / "DataSessions" / ("session_2026-01-31_14-05-09" + suffix);
    }

    // A root entity with its instance built from the file (or from text written to a file).
    Entity AddRoot(const std::filesystem::path& xml, const std::string& name = "Root")
    {
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(xml));
        Entity root = Scene->CreateEntity(name);
        auto& component = root.AddComponent<MujocoSceneComponent>();
        component.MujocoScene = asset;
        // The instance is given the root's own id, the same id the tests look for in the robot_id
        // column.
        component.Instance = Ref<MujocoSceneInstance>::Create(asset, Scene.Raw(), glm::mat4(1.0f), nullptr, root.GetUUID());
        return root;
    }
    Entity AddRootText(const std::string& xml, const std::string& name = "Root")
    {
        // The counter gives model0.xml, model1.xml and so on, so a second root does not overwrite
        // the first one's file.
        const std::filesystem::path path = Output.Path() / fmt::format("model{}.xml", m_Models++);
        WriteTextFile(path, xml);
        return AddRoot(path, name);
    }
    // The root must come from AddRoot or AddRootText, since the component and its instance are
    // used without a check.
    static MujocoSceneInstance& Instance(Entity root) { return *root.GetComponent<MujocoSceneComponent>().Instance.Raw(); }

    // Data ticks of 20 ms; with camera, each followed by the camera's tick.
    void Tick(int count, bool camera = false)
    {
        StepContext step;
        step.StepNanoseconds = 20'000'000;
        for (int i = 0; i < count; ++i) {
            Observer().OnUpdate(step);
            if (camera)
                Observer().OnPostRender(step);
        }
    }

    // Declared before Scene, so the directory is destroyed after it and still exists while the
    // scene shuts down.
    TempDirectory Output;
    Ref<Tovin::Scene> Scene = Ref<Tovin::Scene>::Create("Recording");

private:
    int m_Models = 0;
};

// A video writer that records its calls (and can create its episode files), installed for its scope.
struct FakeVideoLog {
    std::vector<std::string> Calls;
    // Counts down with each poll: at 2 the writer answers true, true, then false from there on.
    int BacklogPolls = 0; // IsBacklogged answers true this many times
    bool MakeFiles = false;
};

// Holds a reference to the log, which therefore has to outlive the writer.
class FakeVideoWriter : public Data::VideoWriter {
public:
    FakeVideoWriter(FakeVideoLog& log, bool mask) : m_Log(log), m_Mask(mask) {}
    bool Initialize(DataState* state, const ObserverConfig& config, uint64_t camera) override
    {
        m_Session = state ? state->SessionDirectory : std::filesystem::path();
        m_Config = config;
        m_Camera = camera;
        return Say(fmt::format("Initialize {}", camera));
    }
    void StartSession() override { Say("StartSession"); }
    void StopSession() override { Say("StopSession"); }
    void BeginEpisode(uint32_t episode) override
    {
        m_Episode = episode;
        Say(fmt::format("BeginEpisode {}", episode));
    }
    void EndEpisode(bool success) override { Say(fmt::format("EndEpisode {}", success)); }
    bool WriteFrame(const StepContext&, uint32_t frame) override { return Say(fmt::format("WriteFrame {}", frame)); }
    // Can count down although it is const, because the log is reached through a reference. Only
    // true answers are logged, so polling an idle writer adds no calls.
    bool IsBacklogged() const override
    {
        if (m_Log.BacklogPolls <= 0)
            return false;
        --m_Log.BacklogPolls;
        m_Log.Calls.push_back("IsBacklogged true");
        return true;
    }
    Data::EpisodeVideoInfo GetEpisodeVideoInfo() const override
    {
        // Needs Initialize first, which stores the config and camera; at() throws for an unknown
        // camera. Each episode reports its own number as the file index in chunk 0, so episode 2
        // with key "front" names videos/observation.images.front/chunk-000/file-002.mp4.
        Data::EpisodeVideoInfo info{m_Config.Cameras.at(m_Camera).CameraName, 0, int32_t(m_Episode), 0.0, 1.5};
        if (m_Log.MakeFiles) {
            const std::filesystem::path path = m_Session / "videos" / ("observation.images." + info.Key) /
                                               "chunk-000" / fmt::format("file-{:03d}.mp4", info.FileIndex);
            std::filesystem::create_directories(path.parent_path());
            WriteTextFile(path, "video");
        }
        return info;
    }

private:
    // Returns true so that Initialize and WriteFrame report success. The prefix tells mask writers
    // from colour ones in the shared log.
    bool Say(const std::string& call)
    {
        m_Log.Calls.push_back((m_Mask ? "Mask " : "Video ") + call);
        return true;
    }
    FakeVideoLog& m_Log;
    bool m_Mask;
    std::filesystem::path m_Session;
    uint64_t m_Camera = 0;
    uint32_t m_Episode = 0;
};

class ScopedFakeVideoWriters {
public:
    ScopedFakeVideoWriters()
    {
        // The factory captures this object, and the writers it makes log into its Log member, so
        // they must be gone before it is destroyed.
        Data::VideoWriter::SetFactoryForTesting([this](VideoMethod, bool mask) -> std::unique_ptr<Data::VideoWriter> {
            return std::make_unique<FakeVideoWriter>(Log, mask);
        });
    }
    ~ScopedFakeVideoWriters() { Data::VideoWriter::SetFactoryForTesting(nullptr); }
    FakeVideoLog Log;
};

} // namespace Tovin::Testing
