#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tovin/Recording/DataState.h"
#include "Tovin/Recording/Writers/TimeSliceBuffer.h"
#include "Tovin/Recording/Writers/VideoWriter.h"
#include "Tovin/Scene/ObserverConfig.h"

namespace Tovin::Data {

// Writes the rows a data recorder collects. Called on the recorder's thread (the main thread); an
// implementation with a worker stops and joins it in its destructor.
class DataWriter {
public:
    virtual ~DataWriter() = default;

    virtual bool Initialize(DataState* state, const ObserverConfig& config) = 0;
    virtual void StartSession() = 0;
    virtual void StopSession() = 0;
    virtual void BeginEpisode(int32_t episode) = 0;
    virtual void EndEpisode(bool success, const std::vector<EpisodeVideoInfo>& videos) = 0;
    // A free batch, or null when none is free.
    virtual std::shared_ptr<TimeSliceBuffer> AcquireBuffer() = 0;
    // A free batch, waiting up to the timeout for the worker to hand one back; null when none came.
    virtual std::shared_ptr<TimeSliceBuffer> WaitForBuffer(std::chrono::milliseconds) { return AcquireBuffer(); }
    // Why the writer can no longer hand out batches, or none while it can.
    virtual std::optional<std::string> GetFailure() const { return std::nullopt; }
    // A line on the writer's progress, for a stalled recorder's error.
    virtual std::string DescribeState() const { return "no worker"; }
    // The writer takes the batch over; the caller does not touch it again.
    virtual void SubmitBuffer(std::shared_ptr<TimeSliceBuffer> buffer) = 0;

    // The writer of a DataWriteMode: Parquet or the CSV stub; none for another value.
    static std::unique_ptr<DataWriter> Create(DataWriteMode mode);

protected:
    DataState m_State;
    ObserverConfig m_Config;
};

} // namespace Tovin::Data
