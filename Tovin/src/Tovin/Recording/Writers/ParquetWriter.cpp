/*
 * Moves recorded rows from the recorder's thread to disk through a fixed set of reusable batches.
 * A batch leaves the pool in AcquireBuffer or WaitForBuffer, enters the job queue in SubmitBuffer
 * and, once the worker has written and cleared it, returns to the pool. Episode ends travel
 * through the same queue, so first-in first-out order decides which rows belong to which episode:
 * the last batch has to be submitted before EndEpisode. Initialize comes before StartSession, and
 * StopSession drains the queue before the final meta files are written. Separate mutexes guard the
 * queue, the pool, and the records with their statistics.
 */
#include "Tovin/Recording/Writers/ParquetWriter.h"

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "Tovin/Core/Log.h"
#include "Tovin/Parquet/FileWriter.h"
#include "Tovin/Recording/DatasetSchema.h"

namespace Tovin::Data {

namespace {
// How often the worker looks again for the video files of episodes not yet in the meta files.
constexpr auto VideoRecheckInterval = std::chrono::milliseconds(100);

std::atomic<int64_t> s_BatchDelayMilliseconds = 0;
} // namespace

void ParquetWriter::SetBatchDelayForTesting(std::chrono::milliseconds delay) { s_BatchDelayMilliseconds = delay.count(); }

// Counts the action and observation doubles alone, at 8 bytes each; the per-row columns and the
// offsets are left out. 50000 rows with 12 actions and 48 observations make 50000 * 60 * 8 =
// 24000000 bytes, about 22.89 MB.
double PoolPlan::Megabytes() const
{
    return double(RowsPerBuffer) * double(ActionDim + ObservationDim) * 8.0 / 1024.0 / 1024.0;
}

// Defined here rather than in the header because m_File is a unique_ptr to FileWriter, which the
// header only forward-declares.
ParquetWriter::ParquetWriter() = default;

ParquetWriter::~ParquetWriter()
{
    TV_CORE_INFO_TAG("ParquetWriter", "Stopping Recording Session.");
    // m_Worker is the first member declared and so the last destroyed: left to its own destructor,
    // the thread could still be using the queue, mutexes and pool after they were gone.
    StopWorker();
}

PoolPlan ParquetWriter::PlanPool(const DataState& state, const ObserverConfig& config)
{
    PoolPlan plan;
    plan.ActionDim = std::max<uint64_t>(1, state.ActionNames.size());
    plan.ObservationDim = std::max<uint64_t>(1, state.ObservationNames.size());
    plan.Entities = std::max<uint64_t>(1, state.EntityCount);
    plan.RowsPerBuffer = StepsPerBatch * plan.Entities;
    plan.Buffers = FallbackPoolSize;
    if (config.EnableDiscardFailedEpisodes) {
        // Enough batches for the longest episode plus a tenth, rounded up. 60 s at 30 Hz gives 60
        // * 30 * 1.1 = 1980 steps, and (1980 + 49) / 50 = 40 batches. The entity count changes the
        // rows in a batch, not the number of batches.
        const double steps = double(config.MaxEpisodeDurationSeconds) * config.DataHz * double(1.1f);
        const uint64_t n = steps > 0.0 ? uint64_t(steps) : 0;
        plan.Buffers = (n + StepsPerBatch - 1) / StepsPerBatch;
    }
    return plan;
}

// Resets the file, row and width bookkeeping without a lock, so no worker may be running. A null
// state keeps the m_State of an earlier call.
bool ParquetWriter::Initialize(DataState* state, const ObserverConfig& config)
{
    TV_CONSOLE_LOG_INFO("Initializing Parquet Data Writer at path: {0}", state ? state->SessionDirectory.string() : "");
    if (state)
        m_State = *state;
    m_Config = config;
    m_IdColumn = IdColumnName(config.DataRecordMode);
    m_TypeKey = TypeKeyName(config.DataRecordMode);
    {
        std::lock_guard lock(m_StatsMutex);
        m_ActionStats = {};
        m_ObservationStats = {};
        m_Records.clear();
    }
    m_Unpublished.clear();
    m_LastChunk = -1;
    if (m_ScratchIndex.capacity() < 256)
        m_ScratchIndex.reserve(256);
    m_FileCounter = 0;
    m_EpisodesInFile = 0;
    m_RowIndex = 0;
    m_OfferedRows = 0;
    m_WrittenRows = 0;
    m_RefusedBatches = 0;
    m_LastRefusal.clear();
    m_ActionWidth = -1;
    m_ObservationWidth = -1;
    PreallocatePool();
    return true;
}

void ParquetWriter::PreallocatePool()
{
    std::lock_guard lock(m_PoolMutex);
    const PoolPlan plan = PlanPool(m_State, m_Config);
    TV_CONSOLE_LOG_INFO("ParquetWriter: Pre-allocating {} buffers.", plan.Buffers);
    TV_CONSOLE_LOG_INFO(" -> Est. Entities: {}, ObsDim: {}, ActDim: {}", plan.Entities, plan.ObservationDim,
                        plan.ActionDim);
    TV_CONSOLE_LOG_INFO(" -> Rows Per Batch: {} (approx {:.2f} MB/buffer)", plan.RowsPerBuffer, plan.Megabytes());
    const uint64_t rows = plan.RowsPerBuffer;
    for (uint64_t i = 0; i < plan.Buffers; ++i) {
        auto buffer = std::make_shared<TimeSliceBuffer>();
        buffer->EntityIDs.reserve(rows);
        buffer->EpisodeIndices.reserve(rows);
        buffer->FrameIndices.reserve(rows);
        buffer->Timestamps.reserve(rows);
        buffer->TaskIndices.reserve(rows);
        buffer->Actions.reserve(rows * plan.ActionDim);
        buffer->Observations.reserve(rows * plan.ObservationDim);
        buffer->ActionOffsets.reserve(rows + 1);
        buffer->ObservationOffsets.reserve(rows + 1);
        buffer->ResetOffsets();
        m_Pool.push_back(std::move(buffer));
    }
    m_PoolCapacity = m_Pool.size();
}

size_t ParquetWriter::GetPoolSize() const
{
    std::lock_guard lock(m_PoolMutex);
    return m_Pool.size();
}

std::shared_ptr<TimeSliceBuffer> ParquetWriter::AcquireBuffer()
{
    std::lock_guard lock(m_PoolMutex);
    if (m_Pool.empty()) {
        TV_CONSOLE_LOG_WARN("Failed to get free TimeSliceBuffer from pool! Check Disk Write Speed!");
        return nullptr;
    }
    std::shared_ptr<TimeSliceBuffer> buffer = std::move(m_Pool.front());
    m_Pool.pop_front();
    return buffer;
}

std::shared_ptr<TimeSliceBuffer> ParquetWriter::WaitForBuffer(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_PoolMutex);
    if (!m_PoolCondition.wait_for(lock, timeout, [this] { return !m_Pool.empty(); }))
        return nullptr;
    std::shared_ptr<TimeSliceBuffer> buffer = std::move(m_Pool.front());
    m_Pool.pop_front();
    return buffer;
}

std::optional<std::string> ParquetWriter::GetFailure() const
{
    // Both mutexes are held for one consistent picture, and scoped_lock takes the pair without
    // risking a deadlock. A batch in the worker's hands still shows: the busy flag is set in the
    // same locked step as the pop, and cleared only after the batch is back in the pool.
    std::scoped_lock lock(m_QueueMutex, m_PoolMutex);
    if (!m_WorkerStarted)
        return std::string("its worker is not running");
    // Nothing queued, nothing being written and nothing free: every batch is held by the recorder, and none
    // can come back.
    if (m_Pool.empty() && m_Queue.empty() && !m_WorkerBusy)
        return fmt::format("all {} of its batches are held by the recorder", m_PoolCapacity);
    return std::nullopt;
}

std::string ParquetWriter::DescribeState() const
{
    std::scoped_lock lock(m_QueueMutex, m_PoolMutex);
    return fmt::format("{} of {} batches free, {} jobs queued, worker {}", m_Pool.size(), m_PoolCapacity, m_Queue.size(),
                       !m_WorkerStarted ? "not running" : m_WorkerBusy ? "writing" : "idle");
}

void ParquetWriter::SubmitBuffer(std::shared_ptr<TimeSliceBuffer> buffer)
{
    if (!buffer)
        return;
    TV_CORE_INFO_TAG("ParquetWriter", "Submitting Batch with {0} rows", buffer->EntityIDs.size());
    {
        std::lock_guard lock(m_QueueMutex);
        m_Queue.push_back({std::move(buffer)});
    }
    m_QueueCondition.notify_one();
}

void ParquetWriter::BeginEpisode(int32_t episode)
{
    TV_CORE_INFO_TAG("ParquetWriter", "Beginning Parquet Episode {0}", episode);
    // Stays on the recorder's side; EndEpisode copies it into the job, so the worker doesn't
    // depend on a number that the next BeginEpisode may already have changed.
    m_CurrentEpisode = episode;
}

void ParquetWriter::EndEpisode(bool success, const std::vector<EpisodeVideoInfo>& videos)
{
    TV_CORE_INFO_TAG("ParquetWriter", "Ending Parquet Episode {0}, Success: {1}", m_CurrentEpisode,
                     success ? "True" : "False");
    {
        std::lock_guard lock(m_QueueMutex);
        m_Queue.push_back({WriterJob::EpisodeEnd{success, m_CurrentEpisode, videos}});
    }
    m_QueueCondition.notify_one();
}

void ParquetWriter::StartSession()
{
    TV_CORE_INFO_TAG("ParquetWriter", "Starting Recording Session.");
    std::error_code error;
    std::filesystem::create_directories(m_State.SessionDirectory / "data", error);
    if (!error)
        std::filesystem::create_directories(m_State.SessionDirectory / "meta", error);
    if (error) {
        TV_CORE_ERROR("Failed to create data directories! Error: {0}", error.message());
        return;
    }
    // Ends the worker of an earlier session first. StopWorker clears m_WorkerStarted, so the flag
    // is set after it. If the directories could not be made, a writer that never started stays
    // reported by GetFailure as not running.
    StopWorker();
    {
        std::lock_guard lock(m_QueueMutex);
        m_WorkerStarted = true;
    }
    m_Worker = std::jthread([this](std::stop_token stop) { WorkerLoop(stop); });
}

void ParquetWriter::StopSession()
{
    TV_CORE_INFO_TAG("ParquetWriter", "Stopping Recording Session.");
    StopWorker();
}

void ParquetWriter::StopWorker()
{
    if (!m_Worker.joinable())
        return;
    m_Worker.request_stop();
    m_QueueCondition.notify_all();
    m_Worker.join();
    std::lock_guard lock(m_QueueMutex);
    m_WorkerStarted = false;
}

void ParquetWriter::WorkerLoop(std::stop_token stop)
{
    TV_CORE_INFO_TAG("ParquetWriter", "Worker Spun Up!");
    while (!stop.stop_requested()) {
        std::unique_lock lock(m_QueueMutex);
        const auto ready = [this] { return !m_Queue.empty(); };
        // With no snapshot pending the worker sleeps until a job or a stop. With one pending it
        // also wakes after 100 ms without a job and looks for the videos again; a queued job goes
        // first.
        bool hasJob;
        if (m_Unpublished.empty())
            hasJob = m_QueueCondition.wait(lock, stop, ready);
        else
            hasJob = m_QueueCondition.wait_for(lock, stop, VideoRecheckInterval, ready);
        if (!hasJob) {
            // Publishing touches the disk, so the queue mutex is released first to keep
            // SubmitBuffer and EndEpisode from waiting on it.
            lock.unlock();
            if (stop.stop_requested())
                break;
            PublishCompleteEpisodes();
            continue;
        }
        WriterJob job = std::move(m_Queue.front());
        m_Queue.pop_front();
        m_WorkerBusy = true;
        lock.unlock();
        HandleJob(job, false);
        lock.lock();
        m_WorkerBusy = false;
    }

    // The producers wait in StopSession (or the destructor) for this thread, so the queue is ours alone.
    TV_CORE_INFO_TAG("ParquetWriter", "Worker Thread Stop Fallthrough.");
    while (!m_Queue.empty()) {
        WriterJob job = std::move(m_Queue.front());
        m_Queue.pop_front();
        HandleJob(job, true);
    }
    // The last file may hold fewer episodes than EpisodesPerFile, in which case no rotation has
    // closed it; that happens before the meta files are written.
    CloseDataFile(false);
    if (m_WrittenRows == m_OfferedRows)
        TV_CORE_INFO_TAG("ParquetWriter", "Recorded {0} of {1} rows", m_WrittenRows, m_OfferedRows);
    else
        TV_CORE_WARN_TAG("ParquetWriter", "Recorded {0} of {1} rows ({2} batches refused)", m_WrittenRows, m_OfferedRows,
                         m_RefusedBatches);
    // The final snapshot below holds all records so far, so it supersedes the pending ones.
    m_Unpublished.clear();
    MetadataSnapshot snapshot;
    {
        std::lock_guard statsLock(m_StatsMutex);
        snapshot = {m_Records, m_ActionStats, m_ObservationStats, m_ActionWidth, m_ObservationWidth};
    }
    WriteDatasetMetadata(MakeMetadataInput(snapshot));
}

void ParquetWriter::HandleJob(const WriterJob& job, bool draining)
{
    const char* suffix = draining ? " (Stop Fallthrough)" : "";
    if (const auto* batch = std::get_if<std::shared_ptr<TimeSliceBuffer>>(&job.Payload)) {
        TV_CORE_INFO_TAG("ParquetWriter", "Batch Job{}", suffix);
        HandleBatch(*batch, !draining);
    } else {
        TV_CORE_INFO_TAG("ParquetWriter", "Episode End{}", suffix);
        HandleEpisodeEnd(std::get<WriterJob::EpisodeEnd>(job.Payload), draining);
    }
}

void ParquetWriter::HandleBatch(const std::shared_ptr<TimeSliceBuffer>& buffer, bool returnToPool)
{
    if (const int64_t delay = s_BatchDelayMilliseconds; delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // A refused batch counts as offered but adds nothing to the episode length or the statistics.
    // With 50 and 30 rows written and another 50 refused, 130 rows are offered, 80 written, and
    // the episode is 80 long.
    const uint64_t written = WriteBatch(*buffer);
    m_OfferedRows += buffer->EntityIDs.size();
    m_WrittenRows += written;
    if (written > 0) {
        m_EpisodeRows += int32_t(written);
        std::lock_guard lock(m_StatsMutex);
        m_ActionStats.AddRows(buffer->Actions, buffer->ActionOffsets, m_ActionWidth);
        m_ObservationStats.AddRows(buffer->Observations, buffer->ObservationOffsets, m_ObservationWidth);
    }
    // Only after the statistics have read the values. The next user gets an empty batch with its
    // capacity intact.
    buffer->Clear();
    if (returnToPool) {
        {
            std::lock_guard lock(m_PoolMutex);
            m_Pool.push_back(buffer);
        }
        m_PoolCondition.notify_all();
    }
}

void ParquetWriter::HandleEpisodeEnd(const WriterJob::EpisodeEnd& end, bool draining)
{
    EpisodeRecord record;
    record.EpisodeIndex = end.EpisodeIndex;
    record.Success = end.Success;
    record.Length = m_EpisodeRows;
    record.Videos = end.Videos;
    m_EpisodeRows = 0;
    {
        std::lock_guard lock(m_StatsMutex);
        // An episode before the first data file (no rows) names the chunk that file will open in.
        record.ChunkIndex = m_LastChunk >= 0 ? m_LastChunk : int32_t(uint32_t(m_FileCounter) / m_Config.FilesPerChunk);
        // The position within the chunk: with FilesPerChunk at 4, counter 5 gives file 1.
        // FilesPerChunk has to be above 0.
        record.FileIndex = int32_t(uint32_t(m_FileCounter) % m_Config.FilesPerChunk);
        // Added before the rotation check, so that a snapshot taken there includes this episode.
        m_Records.push_back(std::move(record));
    }
    // Also in the drain: how many episodes a file holds must not depend on how far the worker got.
    if (++m_EpisodesInFile >= m_Config.EpisodesPerFile)
        Rotate(!draining);
}

void ParquetWriter::Rotate(bool publish)
{
    TV_CONSOLE_LOG_INFO("ParquetWriter: Rotating file after {0} episodes.", m_EpisodesInFile);
    if (m_File)
        CloseDataFile(true);
    else
        TV_CORE_ERROR_TAG("ParquetWriter", "Episode End Missing File Writer Reference");
    ++m_FileCounter;
    m_EpisodesInFile = 0;

    // Every row so far is in a closed file now: the meta files may list these episodes once their videos
    // are there too. The drain writes them all at its end.
    if (!publish)
        return;
    {
        std::lock_guard lock(m_StatsMutex);
        // A snapshot is a full copy of everything recorded so far, so a later one contains the
        // episodes of those before it.
        m_Unpublished.push_back({m_Records, m_ActionStats, m_ObservationStats, m_ActionWidth, m_ObservationWidth});
    }
    PublishCompleteEpisodes();
}

void ParquetWriter::PublishCompleteEpisodes()
{
    // The newest snapshot whose episodes all have their video files; the older ones are then moot.
    for (size_t i = m_Unpublished.size(); i-- > 0;) {
        const MetadataSnapshot& snapshot = m_Unpublished[i];
        bool complete = true;
        for (const EpisodeRecord& record : snapshot.Records)
            complete = complete && VideoFilesExist(m_State.SessionDirectory, record);
        if (!complete)
            continue;
        WriteDatasetMetadata(MakeMetadataInput(snapshot));
        // Erased after the write, because snapshot refers into this vector. With three pending and
        // only the middle one complete, the first two go and the third stays until its own videos
        // exist.
        m_Unpublished.erase(m_Unpublished.begin(), m_Unpublished.begin() + ptrdiff_t(i) + 1);
        return;
    }
}

MetadataInput ParquetWriter::MakeMetadataInput(const MetadataSnapshot& snapshot) const
{
    return {m_State, m_Config, snapshot, m_IdColumn, m_TypeKey};
}

} // namespace Tovin::Data
