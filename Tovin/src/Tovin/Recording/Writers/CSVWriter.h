#pragma once

#include "Tovin/Recording/Writers/DataWriter.h"

namespace Tovin::Data {

// The writer of the CSV mode, which writes nothing yet: it refuses initialisation and hands out no batch.
class CSVWriter : public DataWriter {
public:
    bool Initialize(DataState*, const ObserverConfig&) override { return false; }
    void StartSession() override {}
    void StopSession() override {}
    void BeginEpisode(int32_t) override {}
    void EndEpisode(bool, const std::vector<EpisodeVideoInfo>&) override {}
    std::shared_ptr<TimeSliceBuffer> AcquireBuffer() override { return nullptr; }
    void SubmitBuffer(std::shared_ptr<TimeSliceBuffer>) override {}
};

} // namespace Tovin::Data
