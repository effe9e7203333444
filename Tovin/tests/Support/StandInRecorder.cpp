/*
 * Keeps one process-wide list of calls and one observer under a single mutex, so calls recorded on
 * several threads end up in one order, which tests read as a copy.
 */
#include "Support/StandInRecorder.h"

#include <algorithm>
#include <mutex>

namespace Tovin::StandIns {

namespace {
    std::mutex s_Mutex;
    std::vector<std::string> s_Calls;
    std::function<void(const std::string&)> s_Observer;
}

void StandInRecorder::Record(const std::string& call)
{
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard lock(s_Mutex);
        s_Calls.push_back(call);
        // Copied under the lock but called after it is released: an observer that calls GetCalls
        // or Count would otherwise block on the mutex its own thread holds.
        observer = s_Observer;
    }
    if (observer)
        observer(call);
}

void StandInRecorder::SetObserver(std::function<void(const std::string&)> observer)
{
    std::lock_guard lock(s_Mutex);
    s_Observer = std::move(observer);
}

std::vector<std::string> StandInRecorder::GetCalls()
{
    std::lock_guard lock(s_Mutex);
    return s_Calls;
}

size_t StandInRecorder::Count(const std::string& call)
{
    std::lock_guard lock(s_Mutex);
    return std::count(s_Calls.begin(), s_Calls.end(), call);
}

void StandInRecorder::Reset()
{
    std::lock_guard lock(s_Mutex);
    s_Calls.clear();
    s_Observer = nullptr;
}

} // namespace Tovin::StandIns
