#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Tovin/Recording/CameraRecorder.h"
#include "Tovin/Recording/DataState.h"
#include "Tovin/Recording/SessionLock.h"

namespace Tovin {

class Scene;
struct StepContext;

namespace Data {
class DataRecorder;
}

// Runs a scene's recording sessions: episodes of dataset steps and camera frames, started and ended by
// scripts, by the episode frame limit and by the scene's stop. Holds the scene as a plain pointer (never a
// Ref, which would keep the scene alive). Main thread.
class Observer {
public:
    explicit Observer(Scene* scene);
    ~Observer();
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;
    Scene* GetScene() const { return m_Scene; }

    // The script calls.
    void StartRecording();
    void StopRecording();
    void EndCurrentEpisode(bool success);
    void ScriptRegisterTask(int32_t index, const std::string& name);
    void SetCurrentTaskIndex(int32_t index);

    // Bound tasks of a running scene: the data sample of a step, and the camera frames after it.
    void OnUpdate(const StepContext& context);
    void OnPostRender(const StepContext& context);
    // Closes the recording session at scene stop: the open episode ends as failed.
    void StopSession();

    const DataState& GetState() const { return m_State; }
    const ObserverConfig& GetConfig() const { return m_Config; }

private:
    // Arms a session from the scene's configuration; false (and nothing made) when it is refused.
    bool InitSession();
    void AdvanceEpisode(bool success);
    // An episode's end waits for the camera frames of its rows: it is carried out once the video time
    // has reached the data time (at once without video), whichever task of the tick comes last.
    void RequestEpisodeEnd(bool success);
    bool FinishPendingEnd(bool force);
    void RegisterTask(int32_t index, const std::string& description);
    bool RecordsData() const { return m_Config.EnableRecordData && m_DataRecorder; }

    Scene* m_Scene;
    ObserverConfig m_Config;
    DataState m_State;
    std::unique_ptr<Data::DataRecorder> m_DataRecorder;
    CameraRecorder m_CameraRecorder;
    SessionLock m_Lock;
    bool m_EndPending = false;
    bool m_PendingSuccess = false;
};

} // namespace Tovin
