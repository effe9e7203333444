/*
 * Moves batches of rows between a recorder subclass and the data writer. Initialize builds the
 * columns and then the writer; after that each Tick makes sure there is a batch, lets RecordStep
 * append to it and closes it when it is full. Closed batches go straight to the writer, or wait in
 * m_PendingBatches until EndEpisode knows the outcome. Once StopSession or Reset has dropped the
 * writer, the episode and step calls no longer record.
 */
#include "Tovin/Recording/Recorders/DataRecorder.h"

#include <chrono>
#include <thread>

#include "Tovin/Core/Log.h"
#include "Tovin/Recording/Recorders/DroneRecorder.h"
#include "Tovin/Recording/Recorders/MujocoFullRecorder.h"
#include "Tovin/Recording/Recorders/RobotRecorder.h"

namespace Tovin::Data {

std::unique_ptr<DataRecorder> DataRecorder::Create(Scene* scene, DataRecordMode mode)
{
    TV_CONSOLE_LOG_INFO("Create Data Recorder Called with mode {0}", int32_t(mode));
    switch (mode) {
    case DataRecordMode::RobotArm: return std::make_unique<RobotRecorder>(scene);
    case DataRecordMode::MujocoFull: return std::make_unique<MujocoFullRecorder>(scene);
    case DataRecordMode::Drone: return std::make_unique<DroneRecorder>(scene);
    }
    // Reached for a value outside the enum; Observer then runs the session without a data
    // recorder.
    return nullptr;
}

bool DataRecorder::Initialize(DataState* state, const ObserverConfig& config)
{
    TV_CORE_INFO_TAG("Data", "[DataRecorder] Initializing Data Recorder");
    m_Config = config;
    m_HoldEpisodeBatches = config.EnableDiscardFailedEpisodes;
    m_Failed = false;
    // The state pointer has to be set before BuildColumns, which writes the names through it, and
    // the writer is initialised afterwards with that same state.
    m_ObserverState = state;
    BuildColumns();
    m_Writer = DataWriter::Create(m_Config.DataWriteMode);
    if (!m_Writer)
        return false;
    return m_Writer->Initialize(state, m_Config);
}

// Lends the given state to the subclass's BuildColumns by swapping the pointer, then puts the old
// one back.
void DataRecorder::PlanColumns(DataState& state)
{
    DataState* previous = m_ObserverState;
    m_ObserverState = &state;
    BuildColumns();
    m_ObserverState = previous;
}

void DataRecorder::StartSession()
{
    TV_CORE_INFO_TAG("Data", "[DataRecorder] Starting Recording Session.");
    if (m_Config.EnableRecordData && m_Writer)
        m_Writer->StartSession();
}

void DataRecorder::StopSession()
{
    TV_CORE_INFO_TAG("Data", "[DataRecorder] Stopping Recording Session.");
    if (m_Config.EnableRecordData && m_Writer) {
        m_Writer->StopSession();
        m_Writer.reset();
    }
}

void DataRecorder::BeginEpisode(uint32_t episode)
{
    TV_CORE_INFO_TAG("Data", "[DataRecorder] Begin Episode.");
    if (m_Config.EnableRecordData && m_Writer)
        m_Writer->BeginEpisode(int32_t(episode));
}

void DataRecorder::Tick(const StepContext& tick)
{
    if (!m_Writer)
        return;
    if (m_Failed)
        return;
    // A batch stays current over many steps, so a new one is fetched only after the last was
    // closed.
    if (!m_CurrentBatch)
        m_CurrentBatch = m_Writer->AcquireBuffer();
    if (!m_CurrentBatch && !WaitForBatch())
        return;
    RecordStep(tick);
    // Steps are counted, not rows: with three recorded drones a full batch of 50 steps holds 150
    // rows.
    if (++m_StepsInBatch < StepsPerBatch)
        return;
    CloseBatch();
}

// The step waits for the writer to hand a batch back, so no step goes unrecorded; only a writer that can
// no longer hand one out ends the wait, and the recorder then fails.
bool DataRecorder::WaitForBatch()
{
    TV_CORE_WARN_TAG("Data", "[RobotRecorder] Writer backlog high, stalling physics...");
    const auto start = std::chrono::steady_clock::now();
    bool reported = false;
    while (!m_CurrentBatch) {
        // Asked before every wait, since a failed writer might never return a batch and the loop
        // has no other way out. The wait is given a 100 ms interval, so the question comes round
        // again.
        if (std::optional<std::string> failure = m_Writer->GetFailure()) {
            TV_CORE_ERROR_TAG("Data", "[RobotRecorder] Session {}: the data writer failed ({}); recording stops.",
                              m_ObserverState ? m_ObserverState->SessionName : std::string(), *failure);
            m_Failed = true;
            return false;
        }
        m_CurrentBatch = m_Writer->WaitForBuffer(StallPollInterval);
        // Reported once per stall; the loop goes on waiting afterwards.
        if (!m_CurrentBatch && !reported && std::chrono::steady_clock::now() - start >= StallReportTime) {
            TV_CORE_ERROR_TAG("Data", "[RobotRecorder] Session {}: no free batch for 5 s; still waiting ({}).",
                              m_ObserverState ? m_ObserverState->SessionName : std::string(), m_Writer->DescribeState());
            reported = true;
        }
    }
    return true;
}

// Both callers have checked that the writer exists and that there is a current batch.
void DataRecorder::CloseBatch()
{
    // Held batches stay away from the writer for the whole episode: 263 steps keep five full
    // batches and one of 13 steps until the end.
    if (m_HoldEpisodeBatches)
        m_PendingBatches.push_back(std::move(m_CurrentBatch));
    else
        m_Writer->SubmitBuffer(std::move(m_CurrentBatch));
    m_CurrentBatch.reset();
    m_StepsInBatch = 0;
}

void DataRecorder::EndEpisode(bool success, const std::vector<EpisodeVideoInfo>& videos)
{
    TV_CORE_INFO_TAG("Data", "[DataRecorder] End Episode. Success: {}", success);
    // The last, partly filled batch is closed first, so its steps share the fate of their own
    // episode and do not run into the next.
    if (m_CurrentBatch && m_StepsInBatch > 0 && m_Writer)
        CloseBatch();
    if (m_HoldEpisodeBatches && m_Writer) {
        const size_t count = m_PendingBatches.size();
        if (success) {
            TV_CORE_INFO_TAG("Data", "[DataRecorder] Flushing {} buffered batches to disk.", count);
            // Handed over in the order recorded, and ahead of the writer's EndEpisode, so the rows
            // come before the end of their episode.
            for (std::shared_ptr<TimeSliceBuffer>& batch : m_PendingBatches)
                m_Writer->SubmitBuffer(std::move(batch));
        } else {
            // Emptied, they only go back to the pool through the worker.
            for (std::shared_ptr<TimeSliceBuffer>& batch : m_PendingBatches) {
                batch->Clear();
                m_Writer->SubmitBuffer(std::move(batch));
            }
            TV_CORE_WARN_TAG("Data", "[DataRecorder] Episode failed. Discarding {} buffered batches.", count);
        }
        m_PendingBatches.clear();
    }
    // A discarded episode is not ended at the writer, which next receives BeginEpisode with the
    // same index. Without discarding, a failed episode is ended there with success false.
    if ((!m_HoldEpisodeBatches || success) && m_Config.EnableRecordData && m_Writer)
        m_Writer->EndEpisode(success, videos);
}

void DataRecorder::Reset()
{
    m_Writer.reset();
    m_Failed = false;
    m_Config = ObserverConfig();
    m_ObserverState = nullptr;
}

// Adds one entry to each of the five identity columns, so a subclass calls it exactly once per row
// to keep them aligned. It needs the state pointer that Initialize sets.
void DataRecorder::AppendRowIdentity(TimeSliceBuffer& batch, int64_t entity) const
{
    const DataState& state = *m_ObserverState;
    batch.EntityIDs.push_back(entity);
    batch.EpisodeIndices.push_back(int64_t(int32_t(uint32_t(state.EpisodeIndex))));
    batch.FrameIndices.push_back(int64_t(int32_t(uint32_t(state.FrameIndex))));
    // Nanoseconds to seconds: a DataTime of 40,000,000 is written as 0.04.
    batch.Timestamps.push_back(double(state.DataTime) / 1e9);
    batch.TaskIndices.push_back(int64_t(int32_t(uint32_t(state.TaskIndex))));
}

} // namespace Tovin::Data
