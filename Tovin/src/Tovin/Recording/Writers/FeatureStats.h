#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Tovin::Data {

// Running per-dimension statistics of one list column ("action" or "observation.state").
struct FeatureStats {
    std::vector<float> Min;
    std::vector<float> Max;
    std::vector<double> Sum;
    std::vector<double> SumSquares;
    int64_t Count = 0; // rows added

    size_t Dimensions() const { return Min.size(); }
    // Sizes the statistics to d dimensions, emptied; nothing when they already have d.
    void Reset(size_t d);
    // Adds every row of a fixed-width list column; nothing unless the offsets hold rows of width d > 0
    // and the statistics are empty or already d wide.
    void AddRows(std::span<const double> values, std::span<const int32_t> offsets, int32_t d);
};

// One finished episode as the worker saw it.
struct EpisodeRecord {
    int32_t EpisodeIndex = 0;
    int32_t Length = 0;      // rows written to the data files
    bool Success = false;
    int32_t ChunkIndex = -1; // data chunk of the file last opened (or tried); -1 before any
    int32_t FileIndex = 0;
    std::vector<struct EpisodeVideoInfo> Videos;
};

} // namespace Tovin::Data
