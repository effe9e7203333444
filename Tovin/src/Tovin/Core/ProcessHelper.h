#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Tovin/Core/UUID.h"

namespace Tovin {

// How to start a child process. Nothing runs through a shell: each argument reaches the child as it is.
struct ProcessInfo {
    // Program to run. A bare name is looked up in the absolute PATH entries only (never the current
    // directory); a name with a directory is taken as that path.
    std::filesystem::path FilePath;
    std::filesystem::path WorkingDirectory; // empty: the directory of FilePath
    std::vector<std::string> Arguments;     // after the program name
    bool Detached = false;                  // own session, no terminal, not tracked (StartProcess returns 0)
    bool PrependFilePath = true;            // FilePath is the child's argv[0]; otherwise Arguments[0] is
    bool RedirectInput = false;             // a pipe to the child's standard input
    uint32_t InputPipeSize = 0;             // bytes the input pipe holds (0: the system's default)
    bool RedirectOutput = false;            // one pipe from the child's standard output and error
    // Standard error on a pipe of its own (ReadProcessError), so that it never mixes with the output.
    bool SeparateError = false;
};

struct ProcessResult {
    int32_t ExitCode = -1; // 128 + signal number for a child ended by a signal; -1 when unknown
    std::string Output;    // everything the child wrote when RedirectOutput was set (not standard error if separate)
};

// Child processes, tracked by UUID from StartProcess until WaitForProcess. All functions are static and
// may be called from any thread; ReadProcess may run on a reader thread while another thread writes,
// closes the input or waits for the same child.
class ProcessHelper {
public:
    // 0 on failure (with an error line) and for detached children.
    static UUID StartProcess(const ProcessInfo& info);

    // Reads the remaining output to its end, waits for the child and ends its tracking. The child's input
    // is closed first, as nothing can write to it any more. {-1, ""} for an untracked id.
    static ProcessResult WaitForProcess(UUID id);
    // Waits at most `timeout` for the child to exit. Once it has, ends its tracking and returns the result
    // with the output that was ready to read (a grandchild holding the pipe cannot stall it). Nothing while
    // the child runs, and for an untracked id. The input stays open until the child has exited.
    static std::optional<ProcessResult> WaitForProcessFor(UUID id, std::chrono::milliseconds timeout);
    // Sends the signal to a tracked child that has not been waited for; false otherwise.
    static bool SignalProcess(UUID id, int signal);

    // True when every byte was written.
    static bool WriteProcess(UUID id, const void* data, uint64_t size);
    // One read of at most maxBytes; 0 at the end of the output, on error or for an untracked id.
    static uint32_t ReadProcess(UUID id, void* buffer, uint32_t maxBytes);
    // The same for standard error, when SeparateError was set.
    static uint32_t ReadProcessError(UUID id, void* buffer, uint32_t maxBytes);
    // The child sees the end of its input.
    static void CloseProcessInput(UUID id);

    // Opens an http(s) address, or an existing file or folder, with the desktop's default program. Without
    // a display only an info line is written.
    static void ShellOpen(const std::string& target);
};

} // namespace Tovin
