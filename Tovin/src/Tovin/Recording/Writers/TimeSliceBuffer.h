#pragma once

#include <cstdint>
#include <vector>

namespace Tovin::Data {

// One pooled batch of dataset rows, filled by a data recorder and written by the data writer. Each row
// has one entry in the five per-row arrays; a row's list values are Actions[ActionOffsets[r] ..
// ActionOffsets[r + 1]) (the same for Observations). Emptying keeps the capacity. Held through a shared
// pointer; one side (pool, recorder, queue, worker) at a time.
struct TimeSliceBuffer {
    std::vector<int64_t> EntityIDs; // its length is the row count
    std::vector<int64_t> EpisodeIndices;
    std::vector<int64_t> FrameIndices;
    std::vector<double> Timestamps; // seconds since the episode began
    std::vector<int64_t> TaskIndices;
    std::vector<double> Actions;
    std::vector<int32_t> ActionOffsets = {0}; // rows + 1 entries, from 0
    std::vector<double> Observations;
    std::vector<int32_t> ObservationOffsets = {0};

    void ResetOffsets()
    {
        ActionOffsets.clear();
        ActionOffsets.push_back(0);
        ObservationOffsets.clear();
        ObservationOffsets.push_back(0);
    }
    // No rows: empty value arrays, offsets holding the single 0.
    void Clear()
    {
        EntityIDs.clear();
        EpisodeIndices.clear();
        FrameIndices.clear();
        Timestamps.clear();
        TaskIndices.clear();
        Actions.clear();
        Observations.clear();
        ResetOffsets();
    }
    uint64_t RowCount() const { return EntityIDs.size(); }
};

} // namespace Tovin::Data
