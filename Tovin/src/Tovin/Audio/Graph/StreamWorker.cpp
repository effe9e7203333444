/*
 * Refills the pages of the registered streamed sources from one background thread and logs missed
 * pages. A mutex guards the entries and is held for a whole pass, so Remove returns only when the
 * source is no longer in use.
 */
#include "Tovin/Audio/Graph/StreamWorker.h"

#include <chrono>

#include "Tovin/Audio/Graph/Engine.h"
#include "Tovin/Audio/Graph/SoundSources.h"
#include "Tovin/Core/Thread.h"

namespace Tovin::Audio::Graph {

void StreamWorker::Add(StreamedSource* source, const std::string& name)
{
    {
        std::lock_guard lock(m_Mutex);
        m_Entries.push_back({source, name});
    }
    // The exchange starts a thread only if none is running; an Add after Stop starts a new one.
    if (!m_Running.exchange(true))
        m_Thread = std::thread([this] { Run(); });
}

void StreamWorker::Remove(StreamedSource* source)
{
    std::lock_guard lock(m_Mutex);
    std::erase_if(m_Entries, [&](const Entry& entry) { return entry.Source == source; });
}

void StreamWorker::Stop()
{
    m_Running.store(false);
    if (m_Thread.joinable())
        m_Thread.join();
}

void StreamWorker::Run()
{
    SetCurrentThreadName("TvAudioStream");
    while (m_Running.load()) {
        {
            std::lock_guard lock(m_Mutex);
            for (Entry& entry : m_Entries) {
                entry.Source->FillPages();
                if (entry.Source->TakeUnderrun() && !entry.Source->HasLoggedUnderrun()) {
                    entry.Source->SetLoggedUnderrun();
                    const std::string message = "stream of '" + entry.Name + "' was not decoded in time; playing silence";
                    m_Engine.Post(LogLevel::Warning, message.c_str());
                }
            }
        }
        // The sleep is outside the lock, which gives Add and Remove their chance between passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace Tovin::Audio::Graph
