/*
 * Drives a scene's recording session as a state machine: InitSession arms it, StartRecording sets
 * it recording, and it ends as Finished at the episode target or as Idle at a stop. While
 * recording, OnUpdate hands each step to the data recorder and advances DataTime, and OnPostRender
 * captures camera frames and advances VideoTime. An episode's end is first only requested;
 * FinishPendingEnd compares the two clocks before AdvanceEpisode closes the episode and opens the
 * next. Both recorders are given a pointer to m_State, so its counters have to be right before
 * they are called.
 */
#include "Tovin/Recording/Observer.h"

#include <cmath>

#include "Tovin/Core/Log.h"
#include "Tovin/Recording/FFmpegLocator.h"
#include "Tovin/Recording/RecordingRefusals.h"
#include "Tovin/Recording/Recorders/DataRecorder.h"
#include "Tovin/Recording/SessionClock.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"

namespace Tovin {

namespace {
const char* WriteModeName(DataWriteMode mode)
{
    switch (mode) {
    case DataWriteMode::Parquet: return "Parquet";
    case DataWriteMode::CSV: return "CSV";
    }
    return "unknown";
}
} // namespace

const char* RecordingStateName(RecordingState state)
{
    switch (state) {
    case RecordingState::Idle: return "Idle";
    case RecordingState::Armed: return "Armed";
    case RecordingState::Recording: return "Recording";
    case RecordingState::Finished: return "Finished";
    }
    return "unknown";
}

Observer::Observer(Scene* scene)
    : m_Scene(scene), m_DataRecorder(std::make_unique<Data::DataRecorder>(scene)), m_CameraRecorder(scene)
{
}

// Closes a running session while the recorders and the lock are still alive; in any other state
// StopSession only logs.
Observer::~Observer() { StopSession(); }

void Observer::StartRecording()
{
    TV_CORE_INFO_TAG("Observer", "C# Call - Starting Recording Session.");
    switch (m_State.State) {
    case RecordingState::Armed: break;
    case RecordingState::Idle:
    case RecordingState::Finished:
        if (!InitSession())
            return;
        // Sessions of this output directory whose process died left their open files behind.
        SessionLock::SweepAbandoned(m_State.SessionDirectory.parent_path(), m_State.SessionDirectory);
        // The lock is taken only when the session has something to record, and before the
        // recorders start their sessions.
        if (RecordsData() || m_Config.EnableRecordVideo || m_Config.EnableRecordMasks)
            m_Lock.Acquire(m_State.SessionDirectory);
        break;
    case RecordingState::Recording:
        TV_CORE_WARN_TAG("Observer", "StartSession ignored - check DataState.");
        return;
    }
    // The state is still Armed here, so AdvanceEpisode has no earlier episode to close: its
    // argument is unused and it only opens episode 0. Setting Recording before this call would end
    // an episode that never began.
    AdvanceEpisode(false);
    if (RecordsData())
        m_DataRecorder->StartSession();
    if (m_Config.EnableRecordVideo)
        m_CameraRecorder.StartSession();
    TV_CORE_INFO_TAG("Observer", "Recording started. Session Name: {}", m_State.SessionName);
    m_State.State = RecordingState::Recording;
}

// Works on a local configuration and a local recorder until every check has passed, so a refused
// start leaves the last session's m_Config, m_State and recorder as they were.
bool Observer::InitSession()
{
    TV_CORE_INFO("Observer InitSession - State: {}", int(m_State.State));
    if (m_State.State != RecordingState::Idle && m_State.State != RecordingState::Finished)
        return false;

    ObserverConfig config = m_Scene->GetSettings().ObserverConfig;
    // The scene's own switches can only turn a recording kind off; they never enable one that the
    // configuration leaves off.
    if (!m_Scene->GetSettings().UpdateDataRecorderSettings.Enabled)
        config.EnableRecordData = false;
    if (!m_Scene->GetSettings().UpdateDataCameraRecorderSettings.Enabled)
        config.EnableRecordVideo = false;
    std::optional<std::string> refusal = FindRecordingRefusal(config);
    std::unique_ptr<Data::DataRecorder> recorder;
    if (!refusal) {
        recorder = Data::DataRecorder::Create(m_Scene, config.DataRecordMode);
        if (recorder && config.EnableRecordData && config.EnableDiscardFailedEpisodes) {
            // The pool check needs the column names and entity count, which PlanColumns writes
            // into this throwaway state instead of m_State.
            DataState planned;
            recorder->PlanColumns(planned);
            refusal = FindPoolRefusal(config, planned);
        }
    }
    if (refusal) {
        TV_CORE_ERROR_TAG("Observer", "{}", *refusal);
        return false;
    }

    m_Config = std::move(config);
    m_State.SessionName.clear();
    m_State.SessionDirectory.clear();
    m_State.ObservationNames.clear();
    m_State.RawNames.clear();
    m_State.ActionNames.clear();
    m_State.Tasks.clear();
    if (m_DataRecorder)
        m_DataRecorder->Reset();
    m_CameraRecorder.Reset();
    m_DataRecorder = std::move(recorder);

    m_EndPending = false;
    // TaskIndex is not among the values reset, so an index set by a script before the start
    // carries into the session.
    m_State.EpisodeIndex = 0;
    m_State.FrameIndex = 0;
    m_State.VideoFrameIndex = 0;
    m_State.DataTime = 0;
    m_State.VideoTime = 0;
    const std::filesystem::path sessions = m_Config.OutputDirectory / "DataSessions";
    m_State.SessionName = SessionClock::UniqueSessionName(sessions);
    m_State.SessionDirectory = sessions / m_State.SessionName;
    m_State.Scene = m_Scene;
    m_State.Tasks = m_Config.RegisteredTasks;
    // Rounded up, so a part of a step still counts: 10.5 s at 25 Hz is 262.5 and gives 263 steps.
    // A duration of 0 gives a limit of 0, which ends each episode after its first step.
    m_State.EpisodeFrameLimit = uint64_t(std::ceil(double(m_Config.MaxEpisodeDurationSeconds) * m_Config.DataHz));
    // Entities are looked up once per session from their stored IDs.
    for (RecordingCamera& camera : m_Config.Cameras)
        camera.Entity = m_Scene->TryGetEntityWithUUID(camera.EntityID);

    // The recorder reads m_State while it builds its columns, so the names, directory and tasks
    // are filled in first. A failure here turns off data only; video can still record.
    if (RecordsData() && !m_DataRecorder->Initialize(&m_State, m_Config)) {
        TV_CORE_ERROR_TAG("Observer", "Data recorder could not be initialised (DataWriteMode {}); this session records "
                          "no data", WriteModeName(m_Config.DataWriteMode));
        m_Config.EnableRecordData = false;
    }
    if (m_Config.EnableRecordVideo) {
        FFmpegLocator::WarnIfMissing();
        m_CameraRecorder.Initialize(&m_State, m_Config);
    }
    TV_CORE_INFO_TAG("Observer", "Recording armed. Session Name: {}", m_State.SessionName);
    m_State.State = RecordingState::Armed;
    return true;
}

// Closes the running episode, if there is one, then either finishes the session or opens the next
// episode. The outcome matters only for the episode being closed.
void Observer::AdvanceEpisode(bool success)
{
    TV_CORE_INFO_TAG("Observer", "Starting Episode {}.", m_State.EpisodeIndex + 1);
    if (m_State.State != RecordingState::Armed) {
        std::vector<Data::EpisodeVideoInfo> videos;
        // Video ends first because the data recorder's EndEpisode takes the stream information
        // that this call returns.
        if (m_Config.EnableRecordVideo)
            videos = m_CameraRecorder.EndEpisode(success);
        if (RecordsData())
            m_DataRecorder->EndEpisode(success, videos);
        // A discarded episode keeps its index, so the retry is recorded under the same number and
        // does not count towards the target.
        if (m_Config.EnableDiscardFailedEpisodes && !success) {
            TV_CORE_WARN_TAG("Observer", "Previous episode failed. Retrying Episode {}.", m_State.EpisodeIndex);
        } else {
            TV_CORE_INFO_TAG("Observer", "Episode {} Complete. Advancing index.", m_State.EpisodeIndex);
            ++m_State.EpisodeIndex;
        }
        // A target of 0 means no limit. With a target of 3, closing episode 2 raises the index to
        // 3 and the session finishes without opening another episode.
        if (m_Config.TotalEpisodes != 0 && m_State.EpisodeIndex >= m_Config.TotalEpisodes) {
            TV_CORE_INFO_TAG("Observer", "Reached target episode count ({}). Stopping recording session.",
                             m_Config.TotalEpisodes);
            if (m_Config.EnableRecordVideo)
                m_CameraRecorder.StopSession();
            if (RecordsData())
                m_DataRecorder->StopSession();
            m_Lock.Release();
            m_State.State = RecordingState::Finished;
            return;
        }
    }
    // These three restart with each episode, and both clocks must do so together or the comparison
    // in FinishPendingEnd would be off. VideoFrameIndex is left alone and runs on through the
    // session.
    m_State.FrameIndex = 0;
    m_State.DataTime = 0;
    m_State.VideoTime = 0;
    const uint32_t episode = uint32_t(m_State.EpisodeIndex);
    if (m_Config.EnableRecordVideo)
        m_CameraRecorder.BeginEpisode(episode);
    if (RecordsData())
        m_DataRecorder->BeginEpisode(episode);
}

void Observer::EndCurrentEpisode(bool success)
{
    if (m_State.State != RecordingState::Recording) {
        TV_CORE_WARN_TAG("Observer", "C# Call - EndCurrentEpisode ignored (state is not Recording).");
        return;
    }
    TV_CORE_INFO_TAG("Observer", "C# Call - Ending Episode {}. Success: {}", m_State.EpisodeIndex, success);
    RequestEpisodeEnd(success);
}

// The first request decides the outcome: until it is carried out, later ones leave
// m_PendingSuccess alone. If the frames have already caught up, the episode ends within this call.
void Observer::RequestEpisodeEnd(bool success)
{
    if (!m_EndPending) {
        m_EndPending = true;
        m_PendingSuccess = success;
    }
    FinishPendingEnd(false);
}

bool Observer::FinishPendingEnd(bool force)
{
    if (!m_EndPending)
        return false;
    // With 20 ms steps, an end asked for after the third row finds DataTime at 60 ms and VideoTime
    // at 40 ms, and waits; the next OnPostRender brings VideoTime to 60 ms and carries it out.
    const bool framesCaught = !m_Config.EnableRecordVideo || m_State.VideoTime >= m_State.DataTime;
    if (!force && !framesCaught)
        return false;
    // Cleared before AdvanceEpisode, so the next episode starts with no end pending.
    m_EndPending = false;
    AdvanceEpisode(m_PendingSuccess);
    return true;
}

// With data recording off this returns at once: FrameIndex and DataTime stay 0, the frame limit
// never applies, and episodes end only by script or by a stop.
void Observer::OnUpdate(const StepContext& context)
{
    if (m_State.State != RecordingState::Recording || !m_Config.EnableRecordData)
        return;
    // An end still waiting for frames that no camera tick brought: the new row belongs to the next episode.
    if (FinishPendingEnd(true) && m_State.State != RecordingState::Recording)
        return;
    if (m_DataRecorder) {
        m_DataRecorder->Tick(context);
        if (m_DataRecorder->HasFailed()) {
            TV_CORE_ERROR_TAG("Observer", "Session {} stops: its data writer failed, and a dataset with missing "
                              "steps is not written.", m_State.SessionName);
            StopSession();
            return;
        }
    }
    // Counted after Tick, so an episode's first row has frame index 0 and time 0. With a limit of
    // 263 the last row has index 262.
    m_State.FrameIndex += 1;
    m_State.DataTime += uint64_t(context.StepNanoseconds);
    if (m_State.FrameIndex >= m_State.EpisodeFrameLimit && !m_EndPending) {
        TV_CORE_WARN_TAG("Observer", "Episode frame limit reached ({}). Forcing reset.", m_State.EpisodeFrameLimit);
        // Running into the limit counts as a failure, so the episode is dropped and retried when
        // failed episodes are discarded.
        RequestEpisodeEnd(false);
    }
}

void Observer::OnPostRender(const StepContext& context)
{
    if (m_State.State != RecordingState::Recording || !m_Config.EnableRecordVideo)
        return;
    m_CameraRecorder.CaptureFrame(context);
    m_State.VideoFrameIndex += 1;
    // Advanced only after the capture, so a pending end cannot close the episode before this frame
    // has been taken.
    m_State.VideoTime += uint64_t(context.StepNanoseconds);
    FinishPendingEnd(false);
}

void Observer::StopSession()
{
    TV_CORE_INFO_TAG("Observer", "Stopping Recording Session.");
    if (m_State.State != RecordingState::Recording)
        return;
    // An end that was requested as successful but still waits for frames keeps its outcome;
    // otherwise the open episode counts as failed.
    const bool success = m_EndPending && m_PendingSuccess;
    m_EndPending = false;
    std::vector<Data::EpisodeVideoInfo> videos;
    if (m_Config.EnableRecordVideo)
        videos = m_CameraRecorder.EndEpisode(success);
    for (const Data::EpisodeVideoInfo& video : videos)
        TV_CORE_WARN_TAG("Observer", "   -> Stream: Name='{}' Chunk={} File={}", video.Key, video.ChunkIndex,
                         video.FileIndex);
    if (RecordsData())
        m_DataRecorder->EndEpisode(success, videos);
    // Both recorders have ended the episode by now. The lock is released last, once neither of
    // them is still in its session.
    if (m_Config.EnableRecordVideo)
        m_CameraRecorder.StopSession();
    if (RecordsData())
        m_DataRecorder->StopSession();
    m_Lock.Release();
    TV_CORE_INFO_TAG("Observer", "Recording stopped. Session Name: {}", m_State.SessionName);
    m_State.State = RecordingState::Idle;
}

void Observer::StopRecording()
{
    TV_CORE_INFO_TAG("Observer", "C# Call - Stopping Recording Session.");
    StopSession();
}

void Observer::ScriptRegisterTask(int32_t index, const std::string& name)
{
    TV_CORE_INFO_TAG("Observer", "C# Call - Register Task [{}] with name: {}", index, name);
    RegisterTask(index, name);
}

void Observer::RegisterTask(int32_t index, const std::string& description)
{
    std::vector<RegisteredTask>& tasks = m_Config.RegisteredTasks;
    auto it = std::find_if(tasks.begin(), tasks.end(), [&](const RegisteredTask& task) { return task.Index == index; });
    if (it != tasks.end()) {
        it->Description = description;
        TV_CORE_INFO_TAG("Observer", "Updated Task [{}] description to: {}", index, description);
    } else {
        TV_CORE_INFO_TAG("Observer", "Registered New Task [{}] : {}", index, description);
        tasks.push_back({index, description});
        std::stable_sort(tasks.begin(), tasks.end(),
                         [](const RegisteredTask& a, const RegisteredTask& b) { return a.Index < b.Index; });
    }
    // InitSession replaces m_Config with a copy of the scene's settings, so a task kept only in
    // m_Config would be lost at the next start. m_State.Tasks is also filled there, so a task
    // registered during a session appears in it from the next one.
    m_Scene->GetSettings().ObserverConfig.RegisteredTasks = tasks;
}

void Observer::SetCurrentTaskIndex(int32_t index)
{
    TV_CORE_INFO_TAG("Observer", "C# Call - Set Current Task Index [{}]", index);
    // Rows take this value as they are written, so a change applies from the next recorded step,
    // even in mid-episode.
    m_State.TaskIndex = index;
}

} // namespace Tovin
