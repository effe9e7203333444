/*
 * Starts a language server as a child with redirected standard streams and ends it in bounded
 * steps. The constructor starts the child and then a thread that copies its standard error to the
 * log; read and write pass bytes through ProcessHelper under m_Id. release, which the destructor
 * also runs, closes the input, escalates from waiting to signals and then settles the thread. That
 * thread holds its own share of ErrorReader and a copy of the id, so it never touches the Process.
 */
#include "Lsp/Rpc/Process.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <thread>

#include "Core/KavLog.h"
#include "Lsp/Rpc/Errors.h"
#include "Tovin/Core/ProcessHelper.h"

namespace lsp {

using Tovin::ProcessHelper;

// The standard-error thread. It shares this state with the process object, so a reader that a grandchild of
// the server keeps blocked can be left behind without touching a destroyed object.
struct Process::ErrorReader {
    std::thread thread;
    std::atomic<bool> done { false };
};

namespace {
    void LogErrorLine(const std::string& line)
    {
        if (Kav::KavLog::isEnabled())
            Kav::KavLog::write(0, "LSP", "Server stderr: " + line);
    }

    void ReadErrors(Tovin::UUID id, std::atomic<bool>& done)
    {
        std::string pending;
        char buffer[4096];
        while (uint32_t count = ProcessHelper::ReadProcessError(id, buffer, sizeof(buffer))) {
            pending.append(buffer, count);
            size_t start = 0, end;
            // A read can stop in the middle of a line, so the tail stays in pending: "ab\ncd" logs
            // "ab" and keeps "cd" for the next read.
            while ((end = pending.find('\n', start)) != std::string::npos) {
                LogErrorLine(pending.substr(start, end - start));
                start = end + 1;
            }
            pending.erase(0, start);
        }
        if (!pending.empty())
            LogErrorLine(pending);
        // Set last, so release joins only a thread that has nothing left to read or log.
        done = true;
    }
}

Process::Process(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingDirectory,
                 ReleaseWaits waits)
    : m_Waits(waits)
{
    Tovin::ProcessInfo info;
    info.FilePath = program;
    info.Arguments = arguments;
    info.WorkingDirectory = workingDirectory;
    info.RedirectInput = true;
    info.RedirectOutput = true;
    info.SeparateError = true;
    m_Id = ProcessHelper::StartProcess(info);
    if (uint64_t(m_Id) == 0)
        throw ProcessError("cannot start '" + program + "'");
    m_ErrorReader = std::make_shared<ErrorReader>();
    std::shared_ptr<ErrorReader> reader = m_ErrorReader;
    const Tovin::UUID id = m_Id;
    try {
        reader->thread = std::thread([id, reader] { ReadErrors(id, reader->done); });
    } catch (...) {
        // A throwing constructor runs no destructor, so the child has to be ended here. The reader
        // is dropped first because its thread never started, and release would otherwise join or
        // detach a thread that is not joinable, which throws.
        m_ErrorReader.reset();
        release();
        throw;
    }
}

Process::~Process() { release(); }

size_t Process::read(char* buffer, size_t size)
{
    // The clamp comes before the narrowing: a size of 4294967296 would otherwise become 0.
    return ProcessHelper::ReadProcess(m_Id, buffer, uint32_t(std::min<size_t>(size, UINT32_MAX)));
}

void Process::write(const char* data, size_t size)
{
    if (!ProcessHelper::WriteProcess(m_Id, data, size))
        throw ConnectionError("cannot write to the server");
}

void Process::release()
{
    if (m_Released)
        return;
    m_Released = true;

    ProcessHelper::CloseProcessInput(m_Id);
    std::optional<Tovin::ProcessResult> result = ProcessHelper::WaitForProcessFor(m_Id, m_Waits.exit);
    if (!result) {
        ProcessHelper::SignalProcess(m_Id, SIGTERM);
        result = ProcessHelper::WaitForProcessFor(m_Id, m_Waits.terminate);
    }
    if (!result) {
        ProcessHelper::SignalProcess(m_Id, SIGKILL);
        result = ProcessHelper::WaitForProcessFor(m_Id, m_Waits.kill);
        if (Kav::KavLog::isEnabled())
            Kav::KavLog::write(2, "LSP", "LSP server " + std::to_string(uint64_t(m_Id)) + " did not exit; killed");
    }
    // Stays empty when even the wait after SIGKILL gave no result.
    if (result)
        m_ExitCode = result->ExitCode;

    // The child is gone, so its standard error ends, unless a process it started still holds the pipe: the
    // reader is then left to end with that process.
    if (m_ErrorReader) {
        // std::thread has no timed join, so the flag is polled. With the default waits the limits
        // add up to 2000 + 1000 + 200 + 100 = 3300 ms.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (!m_ErrorReader->done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (m_ErrorReader->done)
            m_ErrorReader->thread.join();
        else
            m_ErrorReader->thread.detach();
        m_ErrorReader.reset();
    }
}

} // namespace lsp
