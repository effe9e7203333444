#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Tovin/Recording/DataState.h"
#include "Tovin/Recording/Writers/FeatureStats.h"
#include "Tovin/Recording/Writers/VideoWriter.h"

namespace Tovin::Data {

// The part of the worker's bookkeeping the meta files describe.
struct MetadataSnapshot {
    std::vector<EpisodeRecord> Records;
    FeatureStats Action;
    FeatureStats Observation;
    int32_t ActionWidth = -1;
    int32_t ObservationWidth = -1;
};

struct MetadataInput {
    const DataState& State;
    const ObserverConfig& Config;
    const MetadataSnapshot& Snapshot;
    std::string IdColumn;
    std::string TypeKey;
};


// videos/observation.images.<key>/chunk-NNN/file-NNN.mp4 below the session directory.
std::filesystem::path VideoFilePath(const std::filesystem::path& session, const EpisodeVideoInfo& video);
// Whether every video file the record names is there.
bool VideoFilesExist(const std::filesystem::path& session, const EpisodeRecord& record);

// The four meta files, in this order, into the directory meta; a failure of one is logged and the others
// are still written.
void WriteEpisodesMetadata(const MetadataInput& input, const std::filesystem::path& meta);
void WriteInfoJson(const MetadataInput& input, const std::filesystem::path& meta);
void WriteStatsJson(const MetadataInput& input, const std::filesystem::path& meta);
void WriteTasksMetadata(const MetadataInput& input, const std::filesystem::path& meta);
// All four into the session's "meta" directory, which changes from one whole set to the next.
void WriteDatasetMetadata(const MetadataInput& input);

} // namespace Tovin::Data
