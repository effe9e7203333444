#include "Tovin/Core/Thread.h"

#include <pthread.h>

#include <system_error>

#include "Tovin/Platform/Linux/LinuxThread.h"

namespace Tovin {

namespace {
    // Every named worker shares processor 3; on a machine without it the thread stays unpinned.
    constexpr uint64_t WorkerAffinityMask = 1ull << 3;
}

void Thread::SetName(const std::string& name)
{
    if (!m_Thread.joinable())
        return;
    pthread_t handle = m_Thread.native_handle();
    LinuxThread::SetName(handle, name);
    LinuxThread::SetAffinity(handle, WorkerAffinityMask);
}

void Thread::Join()
{
    if (!m_Thread.joinable())
        return;
    // A thread joining itself is refused here rather than by the system's join, which another thread may be
    // waiting in for the same thread at that moment.
    if (m_Thread.get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur), "Thread::Join");
    m_Thread.join();
}

void SetCurrentThreadName(const std::string& name)
{
    LinuxThread::SetName(pthread_self(), name);
}

} // namespace Tovin
