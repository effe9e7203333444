#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Lsp/Rpc/Stream.h"
#include "Tovin/Core/UUID.h"

namespace lsp {

// How long a process release waits at each step before it goes on to the next.
struct ReleaseWaits {
    std::chrono::milliseconds exit { 2000 };      // after closing the server's input
    std::chrono::milliseconds terminate { 1000 }; // after SIGTERM
    std::chrono::milliseconds kill { 200 };       // after SIGKILL, for the reaping
};

// A language-server child: its standard input and output are the stream a connection runs over, and its
// standard error goes, line by line, to the editor's log at trace level (read by a thread of its own).
class Process : public Stream {
public:
    // Runs the program with the arguments (no shell) in the working directory. lsp::ProcessError when it
    // cannot be started.
    Process(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingDirectory,
            ReleaseWaits waits = ReleaseWaits());
    ~Process() override;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    size_t read(char* buffer, size_t size) override;
    void write(const char* data, size_t size) override;

    // Ends the server within the waits: closes its input, waits, sends SIGTERM, waits, sends SIGKILL and
    // reaps it ("LSP server {id} did not exit; killed"). Ends the output too, so a reader returns.
    // Only the first call does anything.
    void release();
    Tovin::UUID id() const { return m_Id; }
    // The exit code once released and reaped.
    std::optional<int> exitCode() const { return m_ExitCode; }

private:
    struct ErrorReader;

    Tovin::UUID m_Id { 0 };
    ReleaseWaits m_Waits;
    std::shared_ptr<ErrorReader> m_ErrorReader;
    bool m_Released = false;
    std::optional<int> m_ExitCode;
};

} // namespace lsp
