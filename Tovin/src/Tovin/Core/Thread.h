#pragma once

#include <string>
#include <thread>
#include <utility>

namespace Tovin {

// A long-lived, named worker thread (render thread, asset thread). All operations run on the
// owner's thread; Join must not be called from the wrapped thread itself.
class Thread {
public:
    explicit Thread(std::string name) : m_Name(std::move(name)) {}

    // Starts the thread. The wrapper must be empty: replacing a joinable thread ends the process.
    template <typename Fn, typename... Args>
    void Dispatch(Fn&& fn, Args&&... args)
    {
        m_Thread = std::thread(std::forward<Fn>(fn), std::forward<Args>(args)...);
    }

    // Names the wrapped thread and pins it to logical processor 3, when this process may use it.
    // Does nothing while no thread has been started.
    void SetName(const std::string& name);

    // Joins and empties the wrapper; does nothing when it holds no joinable thread. From the wrapped
    // thread itself this throws std::system_error (resource_deadlock_would_occur).
    void Join();

    // The null id while no thread has been started.
    std::thread::id GetID() const { return m_Thread.get_id(); }
    const std::string& GetName() const { return m_Name; }

private:
    std::string m_Name;
    std::thread m_Thread;
};

// Names the calling thread; its processor affinity is left as it is.
void SetCurrentThreadName(const std::string& name);

} // namespace Tovin
