/*
 * Builds the worker idle, with no thread started, and tears it down without waiting for one.
 */
#include "Agent/Worker.h"

#include "Agent/Stream.h"

namespace Kav {

AgentWorker::AgentWorker(Settings& settingsRef, FileServices& fileServicesRef)
    : createdAt(std::chrono::steady_clock::now()), settings(settingsRef), fileServices(fileServicesRef)
{
}

AgentWorker::~AgentWorker()
{
    stopRequested.exchange(true);
    OpenRouter::requestCancelFlag.exchange(true);
    std::lock_guard lock(threadsMutex);
    // A std::thread destroyed while still joinable terminates the process, hence the detach.
    for (std::thread* slot : { &firstThread, &secondThread })
        if (slot->joinable())
            slot->detach();
}

} // namespace Kav
