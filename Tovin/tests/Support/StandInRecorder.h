#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Tovin::StandIns {

// Every call the tests' fakes and recording doubles make, in order ("Class::Method <arguments>"), so tests
// can check start-up and shutdown order. Any thread.
class StandInRecorder {
public:
    static void Record(const std::string& call);
    static std::vector<std::string> GetCalls();
    static size_t Count(const std::string& call);
    // Called with each call as it is recorded, on the recording thread; tests sample state there.
    static void SetObserver(std::function<void(const std::string&)> observer);
    // Forgets the calls and the observer.
    static void Reset();
};

} // namespace Tovin::StandIns
