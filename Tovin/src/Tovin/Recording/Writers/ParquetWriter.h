#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "Tovin/Recording/Writers/DataWriter.h"
#include "Tovin/Recording/Writers/DatasetMetadata.h"
#include "Tovin/Recording/Writers/FeatureStats.h"

namespace Tovin::Parquet {
class FileWriter;
}

namespace Tovin::Data {

// An element of the worker's queue: a batch to write, or the end of an episode.
struct WriterJob {
    struct EpisodeEnd {
        bool Success = false;
        int32_t EpisodeIndex = 0;
        std::vector<EpisodeVideoInfo> Videos;
    };
    std::variant<std::shared_ptr<TimeSliceBuffer>, EpisodeEnd> Payload;
};

// The batch pool a session needs: Buffers batches of RowsPerBuffer rows.
struct PoolPlan {
    uint64_t Buffers = 0;
    uint64_t RowsPerBuffer = 0;
    uint64_t Entities = 1;
    uint64_t ActionDim = 1;
    uint64_t ObservationDim = 1;
    double Megabytes() const;
};

// Writes a session's rows as Parquet data files from one worker thread, and the dataset's meta files:
// after every rotation (for the episodes whose files are complete, so a killed process leaves a readable
// dataset) and at the stop. The interface is called on the recorder's thread; batches come from a pool
// filled at Initialize, so recording allocates none.
class ParquetWriter : public DataWriter {
public:
    static constexpr uint64_t StepsPerBatch = 50;
    static constexpr uint64_t FallbackPoolSize = 3;

    ParquetWriter();
    ~ParquetWriter() override;

    bool Initialize(DataState* state, const ObserverConfig& config) override;
    void StartSession() override;
    void StopSession() override;
    void BeginEpisode(int32_t episode) override;
    void EndEpisode(bool success, const std::vector<EpisodeVideoInfo>& videos) override;
    std::shared_ptr<TimeSliceBuffer> AcquireBuffer() override;
    std::shared_ptr<TimeSliceBuffer> WaitForBuffer(std::chrono::milliseconds timeout) override;
    std::optional<std::string> GetFailure() const override;
    std::string DescribeState() const override;
    void SubmitBuffer(std::shared_ptr<TimeSliceBuffer> buffer) override;

    // Every batch the worker writes waits this long first (0: none); tests slow the writer down with it.
    static void SetBatchDelayForTesting(std::chrono::milliseconds delay);

    static PoolPlan PlanPool(const DataState& state, const ObserverConfig& config);
    std::filesystem::path MakeChunkDirectoryPath(int32_t chunk) const;
    // Appends the batch as one row group of the current data file (opening it first); returns the rows
    // written, 0 when the batch is refused or the write fails. Worker thread only.
    uint64_t WriteBatch(const TimeSliceBuffer& buffer);

    // Copies of the worker's bookkeeping; only while no worker runs.
    const std::vector<EpisodeRecord>& GetEpisodeRecords() const { return m_Records; }
    size_t GetPoolSize() const;

private:
    void PreallocatePool();
    void WorkerLoop(std::stop_token stop);
    // A drained job (after the stop) keeps its buffer out of the pool and publishes no meta files.
    void HandleJob(const WriterJob& job, bool draining);
    void HandleBatch(const std::shared_ptr<TimeSliceBuffer>& buffer, bool returnToPool);
    void HandleEpisodeEnd(const WriterJob::EpisodeEnd& end, bool draining);
    void Rotate(bool publish);
    void CloseDataFile(bool reportFailure);
    bool OpenDataFile();
    // The reason a batch cannot be written, or none (and its widths).
    std::optional<std::string> CheckBatch(const TimeSliceBuffer& buffer, int32_t& actionWidth,
                                          int32_t& observationWidth) const;
    MetadataInput MakeMetadataInput(const MetadataSnapshot& snapshot) const;
    void PublishCompleteEpisodes();
    void StopWorker();

    std::jthread m_Worker;
    std::deque<WriterJob> m_Queue;
    mutable std::mutex m_QueueMutex;
    bool m_WorkerBusy = false; // a job taken from the queue is being handled (under m_QueueMutex)
    bool m_WorkerStarted = false;
    std::condition_variable_any m_QueueCondition;

    std::deque<std::shared_ptr<TimeSliceBuffer>> m_Pool;
    mutable std::mutex m_PoolMutex;
    std::condition_variable m_PoolCondition; // a batch came back into the pool
    uint64_t m_PoolCapacity = 0;

    int32_t m_CurrentEpisode = -1;
    int32_t m_EpisodeRows = 0;

    std::mutex m_StatsMutex; // the records and statistics
    std::vector<EpisodeRecord> m_Records;
    FeatureStats m_ActionStats;
    FeatureStats m_ObservationStats;

    // The data files (worker thread).
    std::unique_ptr<Parquet::FileWriter> m_File;
    int32_t m_LastChunk = -1;
    int32_t m_FileCounter = 0;
    uint32_t m_EpisodesInFile = 0;
    uint64_t m_RowIndex = 0;
    uint64_t m_OfferedRows = 0; // rows of the batches handed to the worker, written or refused
    uint64_t m_WrittenRows = 0;
    uint64_t m_RefusedBatches = 0;
    std::string m_LastRefusal;
    int32_t m_ActionWidth = -1;
    int32_t m_ObservationWidth = -1;
    int64_t m_WidthEntity = 0; // the first row of the session's widths
    std::string m_IdColumn = "robot_id";
    std::string m_TypeKey = "robot_type";
    std::vector<int64_t> m_ScratchIndex;

    // Meta snapshots taken at rotations whose videos were not all there yet, oldest first.
    std::vector<MetadataSnapshot> m_Unpublished;
};

} // namespace Tovin::Data
