#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Recording/DataState.h"
#include "Tovin/Recording/Writers/DataWriter.h"

namespace Tovin {
class Scene;
}

namespace Tovin::Data {

// Turns the running simulation into dataset rows: a subclass names the columns and appends one row per
// recorded entity each step; the base takes batches from the writer, hands back each full one (50
// steps) and, when failed episodes are discarded, holds an episode's batches until its outcome is known.
// Main thread.
class DataRecorder {
public:
    static constexpr uint64_t StepsPerBatch = 50;

    explicit DataRecorder(Scene* scene) : m_OwnerScene(scene) {}
    virtual ~DataRecorder() = default;

    virtual bool Initialize(DataState* state, const ObserverConfig& config);
    virtual void BuildColumns() {}
    virtual void StartSession();
    virtual void StopSession();
    virtual void Tick(const StepContext& tick);
    virtual void RecordStep(const StepContext&) {}
    virtual void Reset();
    virtual void BeginEpisode(uint32_t episode);
    virtual void EndEpisode(bool success, const std::vector<EpisodeVideoInfo>& videos);

    // The writer could no longer hand out batches: the session cannot record its steps.
    bool HasFailed() const { return m_Failed; }

    // The names and entity count a session would record, written into state; the recorder is unchanged.
    void PlanColumns(DataState& state);

    // The recorder of a DataRecordMode (robot, full MuJoCo, drone); none for another value.
    static std::unique_ptr<DataRecorder> Create(Scene* scene, DataRecordMode mode);

protected:
    Scene* m_OwnerScene;
    std::unique_ptr<DataWriter> m_Writer;
    DataState* m_ObserverState = nullptr;
    ObserverConfig m_Config;
    uint64_t m_StepsInBatch = 0;
    std::shared_ptr<TimeSliceBuffer> m_CurrentBatch;
    bool m_HoldEpisodeBatches = false;
    std::vector<std::shared_ptr<TimeSliceBuffer>> m_PendingBatches;

    // The per-row fields every recorder writes from the state (indices as their low 32 bits, signed).
    void AppendRowIdentity(TimeSliceBuffer& batch, int64_t entity) const;

private:
    static constexpr std::chrono::milliseconds StallPollInterval {100};
    static constexpr std::chrono::seconds StallReportTime {5};

    void CloseBatch();
    bool WaitForBatch();
    bool m_Failed = false;
};

} // namespace Tovin::Data
