#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tovin::Audio::Graph {

class Engine;
class StreamedSource;

// Thread "TvAudioStream": keeps two pages decoded ahead for every streamed sound and reports, once per
// sound, a page that was not ready in time. Started with the first streamed sound.
class StreamWorker {
public:
    explicit StreamWorker(Engine& engine) : m_Engine(engine) {}
    ~StreamWorker() { Stop(); }

    // Control thread. Remove waits for a page being decoded for the source.
    void Add(StreamedSource* source, const std::string& name);
    void Remove(StreamedSource* source);
    void Stop();

private:
    void Run();

    struct Entry {
        StreamedSource* Source;
        std::string Name;
    };
    Engine& m_Engine;
    std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
    std::atomic<bool> m_Running{false};
    std::thread m_Thread;
};

} // namespace Tovin::Audio::Graph
