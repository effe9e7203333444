#pragma once

#include <memory>

namespace Tovin {

class Event;
class PerformanceProfiler;

// What the floors below the application hand to it while there is one: the application installs its sink
// when it is made and removes it when it is destroyed, so a null sink means there is no application.
struct ApplicationSink {
    void (*Dispatch)(Event& event) = nullptr;              // handled at once
    void (*Queue)(std::shared_ptr<Event> event) = nullptr; // to the frame's event queue
    void (*SyncEvents)() = nullptr;                        // the events queued so far become deliverable
    PerformanceProfiler* (*Profiler)() = nullptr;

    // Any thread.
    static void Set(const ApplicationSink* sink);
    static const ApplicationSink* Get();
};

} // namespace Tovin
