/*
 * Swaps four global loggers for ones that write to memory, and puts the saved ones back on
 * destruction. Core and client share one sink, their console twins a second, which keeps the two
 * streams apart. Nested captures have to end in reverse order, since each restores the loggers it
 * found.
 */
#include "Support/LogCapture.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "Tovin/Core/Log.h"

namespace Tovin::Testing {

namespace {
    // Keeps the formatted lines in memory; reads and writes take the sink's mutex, so a test may read while
    // other threads log.
    class TextSink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::string Text()
        {
            // The text is returned as a copy made under the lock; a reference would be read while
            // sink_it_ appends to it.
            std::lock_guard lock(mutex_);
            return m_Text;
        }
        void Clear()
        {
            std::lock_guard lock(mutex_);
            m_Text.clear();
        }
        // Blocks until the text holds `text` or the limit passed; whether it does.
        bool WaitFor(const std::string& text, std::chrono::milliseconds limit)
        {
            // Waiting releases the mutex, so other threads can log meanwhile. The condition is
            // tested before the first wait, so text that is already there returns at once.
            std::unique_lock lock(mutex_);
            return m_Written.wait_for(lock, limit, [&] { return m_Text.find(text) != std::string::npos; });
        }

    protected:
        // base_sink holds mutex_ while it calls this, so taking the lock here again would
        // deadlock.
        void sink_it_(const spdlog::details::log_msg& message) override
        {
            spdlog::memory_buf_t formatted;
            formatter_->format(message, formatted);
            m_Text.append(formatted.data(), formatted.size());
            m_Written.notify_all();
        }
        void flush_() override {}

    private:
        std::string m_Text;
        std::condition_variable m_Written;
    };

    std::shared_ptr<spdlog::logger> MakeCaptureLogger(const std::shared_ptr<TextSink>& sink)
    {
        sink->set_pattern("%l: %v");
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        // The lowest level, so the logger drops no message for its severity.
        logger->set_level(spdlog::level::trace);
        return logger;
    }
}

// Each capture logger shares ownership of its sink, so a thread still holding that logger can
// write after this state is gone.
struct LogCapture::State {
    std::shared_ptr<TextSink> Sink = std::make_shared<TextSink>();
    std::shared_ptr<TextSink> ConsoleSink = std::make_shared<TextSink>();
    std::shared_ptr<spdlog::logger> PreviousCore;
    std::shared_ptr<spdlog::logger> PreviousClient;
    std::shared_ptr<spdlog::logger> PreviousCoreConsole;
    std::shared_ptr<spdlog::logger> PreviousClientConsole;
};

LogCapture::LogCapture() : m_State(std::make_unique<State>())
{
    auto logger = MakeCaptureLogger(m_State->Sink);
    auto console = MakeCaptureLogger(m_State->ConsoleSink);
    // Saved before the assignments below, which write through the same getters; in the other order
    // the destructor would restore the capture loggers.
    m_State->PreviousCore = Log::GetCoreLogger();
    m_State->PreviousClient = Log::GetClientLogger();
    m_State->PreviousCoreConsole = Log::GetCoreConsoleLogger();
    m_State->PreviousClientConsole = Log::GetClientConsoleLogger();
    Log::GetCoreLogger() = logger;
    Log::GetClientLogger() = logger;
    Log::GetCoreConsoleLogger() = console;
    Log::GetClientConsoleLogger() = console;
}

LogCapture::~LogCapture()
{
    Log::GetCoreLogger() = m_State->PreviousCore;
    Log::GetClientLogger() = m_State->PreviousClient;
    Log::GetCoreConsoleLogger() = m_State->PreviousCoreConsole;
    Log::GetClientConsoleLogger() = m_State->PreviousClientConsole;
}

std::string LogCapture::Text() const { return m_State->Sink->Text(); }

namespace {
    size_t CountOccurrences(const std::string& all, const std::string& text)
    {
        size_t count = 0;
        // Moves on by one character rather than by the match's length: "aa" is found three times
        // in "aaaa".
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            count++;
        return count;
    }
}

size_t LogCapture::Count(const std::string& text) const { return CountOccurrences(Text(), text); }

size_t LogCapture::ConsoleCount(const std::string& text) const { return CountOccurrences(ConsoleText(), text); }

bool LogCapture::WaitFor(const std::string& text, std::chrono::milliseconds limit) const
{
    return m_State->Sink->WaitFor(text, limit);
}

std::string LogCapture::ConsoleText() const { return m_State->ConsoleSink->Text(); }

void LogCapture::Clear()
{
    // Each sink is cleared under its own lock, so the two are not emptied in one step.
    m_State->Sink->Clear();
    m_State->ConsoleSink->Clear();
}

} // namespace Tovin::Testing
