/*
 * Fills an AudioEventsManager's handler table with lambdas that append a text line to Calls and
 * answer from values the test has set. Play and resume entries take their answers from queues that
 * fall back to a default once empty, while pause and stop on an object share one fixed answer. The
 * lambdas write into the recorder itself, so it must stay alive at the same address for as long as
 * the manager can call them.
 */
#include "Support/RecordingAudioHandlers.h"

#include <algorithm>

#include <fmt/format.h>

namespace Tovin::Testing {

namespace {
    std::string Target(const Ref<SoundConfig>& target) { return target ? std::to_string(uint64_t(target->Handle)) : "null"; }
}

size_t RecordingAudioHandlers::Count(const std::string& call) const
{
    // Compares whole lines, so the arguments must be spelled out: "PauseEverywhere" alone doesn't
    // match "PauseEverywhere null".
    return size_t(std::count(Calls.begin(), Calls.end(), call));
}

// One queue serves all four resume entries, so results are used up in call order, whichever entry
// asks: with {false} queued, the first resume gives false and later ones true.
bool RecordingAudioHandlers::NextResume()
{
    if (ResumeResults.empty())
        return true;
    const bool result = ResumeResults.front();
    ResumeResults.pop_front();
    return result;
}

void RecordingAudioHandlers::Install(Audio::AudioEventsManager& manager)
{
    using Ref = const ::Tovin::Ref<SoundConfig>&;
    Audio::AudioActionHandlers h;
    h.PlayOnObject = [this](UUID object, Audio::EventID event, Ref target) {
        Calls.push_back(fmt::format("Play {} {} {}", uint64_t(object), event, Target(target)));
        // Queued ids don't advance NextSource: with PlaySources {7} and NextSource 1, three plays
        // return 7, 1 and 2.
        if (PlaySources.empty())
            return NextSource++;
        const int32_t source = PlaySources.front();
        PlaySources.pop_front();
        return source;
    };
    h.PauseOnObject = [this](UUID object, Ref target) {
        Calls.push_back(fmt::format("PauseOnObject {} {}", uint64_t(object), Target(target)));
        return ObjectResult;
    };
    h.PauseEverywhere = [this](Ref target) { Calls.push_back("PauseEverywhere " + Target(target)); };
    h.ResumeOnObject = [this](UUID object, Ref target) {
        Calls.push_back(fmt::format("ResumeOnObject {} {}", uint64_t(object), Target(target)));
        return NextResume();
    };
    h.ResumeEverywhere = [this](Ref target) {
        Calls.push_back("ResumeEverywhere " + Target(target));
        return NextResume();
    };
    h.StopOnObject = [this](UUID object, Ref target) {
        Calls.push_back(fmt::format("StopOnObject {} {}", uint64_t(object), Target(target)));
        return ObjectResult;
    };
    h.StopEverywhere = [this](Ref target) { Calls.push_back("StopEverywhere " + Target(target)); };
    h.StopAllOnObject = [this](UUID object) { Calls.push_back(fmt::format("StopAllOnObject {}", uint64_t(object))); };
    h.StopAllEverywhere = [this] { Calls.push_back("StopAllEverywhere"); };
    h.PauseAllOnObject = [this](UUID object) { Calls.push_back(fmt::format("PauseAllOnObject {}", uint64_t(object))); };
    h.PauseAllEverywhere = [this] { Calls.push_back("PauseAllEverywhere"); };
    h.ResumeAllOnObject = [this](UUID object) {
        Calls.push_back(fmt::format("ResumeAllOnObject {}", uint64_t(object)));
        return NextResume();
    };
    h.ResumeAllEverywhere = [this] {
        Calls.push_back("ResumeAllEverywhere");
        return NextResume();
    };
    h.ActOnPlayingEvent = [this](Audio::EActionTypeOnPlayingEvent action, const std::vector<uint32_t>& sources) {
        // Sources are joined by commas, so {3, 5} ends the line in "3,5"; an empty list leaves a
        // trailing space.
        Calls.push_back(fmt::format("ActOnPlayingEvent {} {}", uint32_t(action), fmt::join(sources, ",")));
    };
    manager.SetActionHandlers(std::move(h));
    manager.SetEventFinishedHandler([this](Audio::EventID event, UUID object) { Finished.emplace_back(event, uint64_t(object)); });
}

} // namespace Tovin::Testing
