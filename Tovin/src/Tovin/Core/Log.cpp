/*
 * Filters log messages by tag and writes them through five spdlog loggers that Init builds and
 * Shutdown releases. The print templates ask ShouldLog first, which checks a per-thread copy of
 * the shared tag table, and then hand finished text to Write; console and verify messages skip
 * that filter. Core and client each have a file-only logger and a console twin on the same file
 * sink. WriteVerify also keeps its text per thread, and FatalError shows it before ending the
 * process. A background thread flushes all five loggers between Init and Shutdown.
 */
#include "Tovin/Core/Log.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include "Tovin/Core/EditorConsoleSink.h"
#include "Tovin/Core/Platform.h"

namespace Tovin {

namespace {
    // Gives lines such as "[14:03:27] [warning] APP: [Mesh] text"; the tag is already part of %v
    // by the time spdlog sees it.
    constexpr const char* FilePattern = "[%T] [%l] %n: %v";
    constexpr const char* HubPattern = "%^[%T] %n: %v%$";

    std::shared_ptr<spdlog::logger> s_CoreLogger;
    std::shared_ptr<spdlog::logger> s_ClientLogger;
    std::shared_ptr<spdlog::logger> s_CoreConsoleLogger;
    std::shared_ptr<spdlog::logger> s_ClientConsoleLogger;
    std::shared_ptr<spdlog::logger> s_HubLogger;

    // Written by WriteVerify and read by FatalError, so both must run on the same thread for the
    // text to appear.
    thread_local std::string t_LastErrorText;

    // The live table is written rarely (start-up, the project's filters, a tag's first use) and read by every
    // message, so each logging thread reads its own copy and refreshes it when the generation moves on.
    struct TagTableState {
        std::shared_mutex Mutex;
        Log::TagTable Table;              // guarded by Mutex
        std::atomic<uint64_t> Generation = 1; // bumped under the exclusive lock on every change
    };
    TagTableState& GetTagState()
    {
        static TagTableState* s_State = new TagTableState(); // any thread may log until exit
        return *s_State;
    }

    // With is_transparent here and std::equal_to<> in the map, a string_view tag is looked up
    // without building a std::string for each message.
    struct TagHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
    };
    struct ThreadTagCache {
        // Starts below the table's initial 1, so a thread's first ShouldLog finds a mismatch and
        // copies the table.
        uint64_t Generation = 0;
        std::unordered_map<std::string, TagSettings, TagHash, std::equal_to<>> Entries;
    };
    thread_local ThreadTagCache t_TagCache;

    // Both conditions must hold: "Timer" is disabled by default, so even a Fatal message under it
    // is dropped.
    bool Passes(const TagSettings& settings, LogSeverity level) { return settings.Enabled && level >= settings.LevelFilter; }

    // Flushes the facade's loggers every three seconds so lines survive a crash.
    class PeriodicFlusher {
    public:
        ~PeriodicFlusher() { Stop(); } // a process that exits without Log::Shutdown must not terminate here
        void Start(std::chrono::seconds period)
        {
            // Joins a thread from an earlier Start, since assigning to a joinable std::thread
            // terminates the process. It also means no thread reads m_Stop while the next line
            // clears it.
            Stop();
            m_Stop = false;
            m_Thread = std::thread([this, period] {
                std::unique_lock lock(m_Mutex);
                // On a timeout wait_for returns the predicate, so false means flush and wait
                // again, and true ends the thread. The mutex is held during FlushAll, so Stop
                // waits for a flush in progress.
                while (!m_Condition.wait_for(lock, period, [this] { return m_Stop; }))
                    Log::FlushAll();
            });
        }
        void Stop()
        {
            // Makes Stop harmless before Start and when repeated, as when the destructor runs
            // after Shutdown.
            if (!m_Thread.joinable())
                return;
            {
                // Setting the flag under the mutex keeps it from falling between the thread's
                // check and its sleep, where the notification would be lost and join would wait
                // out the period.
                std::lock_guard lock(m_Mutex);
                m_Stop = true;
            }
            m_Condition.notify_all();
            m_Thread.join();
        }

    private:
        std::thread m_Thread;
        std::mutex m_Mutex;
        std::condition_variable m_Condition;
        bool m_Stop = false;
    };
    // Declared after the loggers, so it is destroyed before them and its thread is joined while
    // they still exist.
    PeriodicFlusher s_Flusher;

    spdlog::level::level_enum ToSpdlog(LogSeverity level)
    {
        switch (level) {
            case LogSeverity::Trace: return spdlog::level::trace;
            case LogSeverity::Info: return spdlog::level::info;
            case LogSeverity::Warn: return spdlog::level::warn;
            case LogSeverity::Error: return spdlog::level::err;
            case LogSeverity::Fatal: return spdlog::level::critical;
        }
        // Reached only by a value outside the enumerators; Write and WriteConsole check the range
        // before calling.
        return spdlog::level::off;
    }

    spdlog::logger* Select(Log::Type type) { return type == Log::Type::Client ? s_ClientLogger.get() : s_CoreLogger.get(); }

    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> MakeFileSink(const char* path)
    {
        // The true argument truncates, so each Init starts with an empty file. The _mt sink has
        // its own mutex, which lets two loggers share it.
        return std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
    }

    void SetConsolePattern(spdlog::sink_ptr& sink)
    {
        // Keeps spdlog's default pattern and local time, changing only the line ending to CR LF.
        sink->set_formatter(std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\r\n"));
    }

    std::shared_ptr<spdlog::logger> MakeLogger(const char* name, std::vector<spdlog::sink_ptr> sinks)
    {
        auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
        // spdlog loggers start at info level, which would drop Trace messages that the tag table
        // had let through. The logger is not added to spdlog's registry.
        logger->set_level(spdlog::level::trace);
        return logger;
    }
}

const Log::TagTable& Log::DefaultTagFilterTable()
{
    // The empty tag is the entry for untagged messages, because PrintMessage passes an empty view
    // to ShouldLog. Without it the first untagged message would add the entry at Trace instead of
    // Info.
    static const TagTable s_Defaults = {
        { "", { true, LogSeverity::Info } },
        { "Animation", { true, LogSeverity::Warn } },
        { "Asset Pack", { true, LogSeverity::Warn } },
        { "AssetManager", { true, LogSeverity::Info } },
        { "AssetSystem", { true, LogSeverity::Info } },
        { "Assimp", { true, LogSeverity::Error } },
        { "Audio", { true, LogSeverity::Error } },
        { "Core", { true, LogSeverity::Trace } },
        { "EditorLayer", { true, LogSeverity::Info } },
        { "GLFW", { true, LogSeverity::Error } },
        { "Kav", { true, LogSeverity::Info } },
        { "Memory", { true, LogSeverity::Error } },
        { "Mesh", { true, LogSeverity::Warn } },
        { "Physics", { true, LogSeverity::Info } },
        { "Project", { true, LogSeverity::Warn } },
        { "Renderer", { true, LogSeverity::Warn } },
        { "Scene", { true, LogSeverity::Info } },
        { "Scripting", { true, LogSeverity::Warn } },
        { "Sound Spatializer", { true, LogSeverity::Warn } },
        { "Timer", { false, LogSeverity::Trace } },
        { "miniaudio", { true, LogSeverity::Error } },
    };
    return s_Defaults;
}

void Log::Init()
{
    // Names the path being worked on, so the handler below can report which one failed. Update it
    // before each step that opens a new file.
    const char* stage = "logs";
    try {
        std::filesystem::path logs = "logs";
        if (!std::filesystem::exists(logs))
            std::filesystem::create_directories(logs);

        // One sink per file, shared by a logger and its console twin: every line of a file has one pattern.
        stage = "logs/TOVIN.log";
        spdlog::sink_ptr coreFile = MakeFileSink("logs/TOVIN.log");
        stage = "logs/APP.log";
        spdlog::sink_ptr clientFile = MakeFileSink("logs/APP.log");
        coreFile->set_pattern(FilePattern);
        clientFile->set_pattern(FilePattern);
        spdlog::sink_ptr coreConsole = std::make_shared<EditorConsoleSink>(0);
        spdlog::sink_ptr clientConsole = std::make_shared<EditorConsoleSink>(1);
        SetConsolePattern(coreConsole);
        SetConsolePattern(clientConsole);
        std::vector<spdlog::sink_ptr> coreSinks = { coreFile };
        std::vector<spdlog::sink_ptr> clientSinks = { clientFile };
        std::vector<spdlog::sink_ptr> coreConsoleSinks = { coreFile, coreConsole };
        std::vector<spdlog::sink_ptr> clientConsoleSinks = { clientFile, clientConsole };

        s_CoreLogger = MakeLogger("TOVIN", coreSinks);
        s_ClientLogger = MakeLogger("APP", clientSinks);
        // The twins reuse the names of the file-only loggers, so a line in the shared file looks
        // the same whichever of the two wrote it.
        s_CoreConsoleLogger = MakeLogger("TOVIN", coreConsoleSinks);
        s_ClientConsoleLogger = MakeLogger("APP", clientConsoleSinks);

        stage = "logs/HUB.log";
        std::vector<spdlog::sink_ptr> hubSinks = { MakeFileSink("logs/HUB.log"), std::make_shared<EditorConsoleSink>(0) };
        for (auto& sink : hubSinks)
            sink->set_pattern(HubPattern);
        s_HubLogger = MakeLogger("HUB", hubSinks);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Cannot start logging: '%s' could not be created or opened: %s\n", stage, e.what());
        std::fflush(stderr);
        std::exit(1);
    }

    // Error and Fatal lines are flushed at once; lower levels wait for the periodic flush, about
    // three seconds at most.
    for (auto* logger : { &s_CoreLogger, &s_ClientLogger, &s_CoreConsoleLogger, &s_ClientConsoleLogger, &s_HubLogger })
        (*logger)->flush_on(spdlog::level::err);

    s_Flusher.Start(std::chrono::seconds(3));
    // Replaces the whole table, so tags added by messages logged before Init are forgotten.
    SetTagFilterTable(DefaultTagFilterTable());
}

void Log::Shutdown()
{
    // Must come first: the flusher thread reads the pointers that the loop below resets.
    s_Flusher.Stop();
    for (auto* logger : { &s_HubLogger, &s_ClientConsoleLogger, &s_CoreConsoleLogger, &s_ClientLogger, &s_CoreLogger }) {
        if (*logger)
            (*logger)->flush();
        logger->reset();
    }
    spdlog::drop_all();
}

void Log::FlushAll()
{
    for (auto* logger : { &s_CoreLogger, &s_ClientLogger, &s_CoreConsoleLogger, &s_ClientConsoleLogger, &s_HubLogger }) {
        // The copy keeps the logger alive until its flush returns.
        std::shared_ptr<spdlog::logger> held = *logger;
        if (held)
            held->flush();
    }
}

// These return the global pointers themselves, which are null before Init and after Shutdown. A
// caller that keeps a copy of the pointer keeps that logger and its sinks alive past Shutdown.
std::shared_ptr<spdlog::logger>& Log::GetCoreLogger() { return s_CoreLogger; }
std::shared_ptr<spdlog::logger>& Log::GetClientLogger() { return s_ClientLogger; }
std::shared_ptr<spdlog::logger>& Log::GetCoreConsoleLogger() { return s_CoreConsoleLogger; }
std::shared_ptr<spdlog::logger>& Log::GetClientConsoleLogger() { return s_ClientConsoleLogger; }
std::shared_ptr<spdlog::logger>& Log::GetHubLogger() { return s_HubLogger; }

Log::TagTable Log::GetTagFilterTable()
{
    auto& state = GetTagState();
    std::shared_lock lock(state.Mutex);
    return state.Table;
}

void Log::SetTagFilterTable(TagTable table)
{
    auto& state = GetTagState();
    std::unique_lock lock(state.Mutex);
    state.Table = std::move(table);
    // The new number makes every thread recopy the table at its next ShouldLog, so a change needs
    // no other notice.
    state.Generation.fetch_add(1, std::memory_order_release);
}

void Log::SetTagSettings(std::string_view tag, TagSettings settings)
{
    auto& state = GetTagState();
    std::unique_lock lock(state.Mutex);
    state.Table.insert_or_assign(std::string(tag), settings);
    state.Generation.fetch_add(1, std::memory_order_release);
}

bool Log::HasTag(std::string_view tag)
{
    auto& state = GetTagState();
    std::shared_lock lock(state.Mutex);
    // Looks in the live table, so it also sees tags that were added by their first message.
    return state.Table.find(tag) != state.Table.end();
}

bool Log::ShouldLog(std::string_view tag, LogSeverity level)
{
    auto& state = GetTagState();
    ThreadTagCache& cache = t_TagCache;
    // The usual path is one atomic load and a lookup in the thread's own map, with no lock taken.
    if (cache.Generation != state.Generation.load(std::memory_order_acquire)) {
        std::shared_lock lock(state.Mutex);
        cache.Entries.clear();
        cache.Entries.insert(state.Table.begin(), state.Table.end());
        // Relaxed is enough because the number changes only under the exclusive lock, so under the
        // shared lock it belongs to the table just copied. The shared lock ends with this block,
        // before the exclusive one below is requested; holding both would deadlock.
        cache.Generation = state.Generation.load(std::memory_order_relaxed);
    }
    if (auto it = cache.Entries.find(tag); it != cache.Entries.end())
        return Passes(it->second, level);

    // First use of a tag: it joins the live table as {enabled, Trace} unless another thread was first.
    std::unique_lock lock(state.Mutex);
    // try_emplace leaves an existing entry alone, so settings that another thread stored since the
    // copy are kept and decide the result. A real insertion moves the generation, and this thread
    // too picks up the tag by recopying on its next call.
    auto [it, inserted] = state.Table.try_emplace(std::string(tag), TagSettings { true, LogSeverity::Trace });
    if (inserted)
        state.Generation.fetch_add(1, std::memory_order_release);
    return Passes(it->second, level);
}

void Log::AppendTag(fmt::memory_buffer& line, std::string_view tag)
{
    line.push_back('[');
    line.append(tag.data(), tag.data() + tag.size());
    line.push_back(']');
    line.push_back(' ');
}

// Builds the same "[tag] text" line as PrintMessageTag from text that is already formatted; it
// does not consult the filter itself.
void Log::WriteTagged(Type type, LogSeverity level, std::string_view tag, std::string_view text)
{
    fmt::memory_buffer line;
    AppendTag(line, tag);
    line.append(text.data(), text.data() + text.size());
    Write(type, level, std::string_view(line.data(), line.size()));
}

// Texts arrive formatted, so spdlog's unformatted overload writes them as they are.
void Log::Write(Type type, LogSeverity level, std::string_view text)
{
    // Drops the text when the logger does not exist or the level lies above 4. Braces in the text
    // are written literally.
    if (auto* logger = Select(type); logger && static_cast<uint8_t>(level) <= 4)
        logger->log(ToSpdlog(level), spdlog::string_view_t(text.data(), text.size()));
}

void Log::WriteConsole(Type type, LogSeverity level, std::string_view text)
{
    auto* logger = type == Type::Client ? s_ClientConsoleLogger.get() : s_CoreConsoleLogger.get();
    if (logger && static_cast<uint8_t>(level) <= 4)
        logger->log(ToSpdlog(level), spdlog::string_view_t(text.data(), text.size()));
}

std::string Log::MakeVerifyPrefix(std::string_view file, int line)
{
    // The build strips the repository root from __FILE__; drop the extension as well. A compiler cache with a
    // base directory may have compiled the file under a path relative to the build folder instead: the
    // leading parent steps go too.
    while (file.starts_with("../"))
        file.remove_prefix(3);
    // A dot counts as an extension only after the last slash, so a dotted folder name stays whole.
    // For example "../../Tovin/Core/Log.cpp" at 42 gives "Verify Failed (Tovin/Core/Log:42) ",
    // with the trailing space.
    size_t slash = file.find_last_of('/');
    size_t dot = file.find_last_of('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        file = file.substr(0, dot);
    return fmt::format("Verify Failed ({}:{}) ", file, line);
}

const std::string& Log::GetLastErrorText() { return t_LastErrorText; }

void Log::WriteVerify(Type type, std::string text)
{
    // Stored before the logger is checked, so FatalError can show the text even when logging has
    // not started.
    t_LastErrorText = std::move(text);
    // The "{0}" format keeps braces in the text from being read as placeholders.
    if (auto* logger = Select(type))
        logger->log(spdlog::level::err, "{0}", t_LastErrorText);
}

void FatalError()
{
    // Flushing comes first so the log file is up to date when the message sends the user to it.
    Log::FlushAll();
    const std::string& last = Log::GetLastErrorText();
    std::string text = last.empty() ? std::string("An unknown fatal error occurred.\n\n") : last + "\n\n";
    text += "Please check logs/TOVIN.log for more details.";
    Platform::ShowMessageBox("Mirel Engine - Fatal Error", text);
    std::fflush(nullptr);
#ifdef TV_FUZZING
    // The fuzzer keeps the input that reached a fatal error only when the process dies of a signal.
    std::abort();
#endif
    // _exit runs no static destructors or atexit handlers and flushes no stdio buffers, hence the
    // explicit flushes above.
    _exit(1);
}

} // namespace Tovin
