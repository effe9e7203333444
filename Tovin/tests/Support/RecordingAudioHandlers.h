#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Tovin/Audio/AudioEventsManager.h"

namespace Tovin::Testing {

// The events manager's handler table as a recorder: every call is written down as "Name args", and the
// results the handlers give are chosen by the test.
class RecordingAudioHandlers {
public:
    // Installs the fourteen entries and the event-finished hook on the manager.
    void Install(Audio::AudioEventsManager& manager);

    std::vector<std::string> Calls;
    std::vector<std::pair<Audio::EventID, uint64_t>> Finished;

    // Results: Play takes the next of PlaySources (then NextSource++); the resume entries the next of
    // ResumeResults (then true); stop and pause on an object give ObjectResult.
    std::deque<int32_t> PlaySources;
    int32_t NextSource = 1;
    std::deque<bool> ResumeResults;
    bool ObjectResult = true;

    size_t Count(const std::string& call) const;

private:
    bool NextResume();
};

} // namespace Tovin::Testing
