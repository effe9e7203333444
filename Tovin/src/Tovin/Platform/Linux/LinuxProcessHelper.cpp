#include "Tovin/Core/ProcessHelper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/StringUtils.h"

extern char** environ;

namespace Tovin {

namespace {
    // One end of a pipe, closed when the last holder lets go: a reader thread may still be inside read()
    // when a waiter ends the tracking, and the descriptor must not be closed (and reused) under it.
    struct PipeEnd {
        int FD;
        explicit PipeEnd(int fd) : FD(fd) {}
        ~PipeEnd() { close(FD); }
        PipeEnd(const PipeEnd&) = delete;
        PipeEnd& operator=(const PipeEnd&) = delete;
    };
    using SharedPipe = std::shared_ptr<PipeEnd>;

    struct TrackedProcess {
        SharedPipe Input;  // write end of the child's standard input, or null
        SharedPipe Output; // read end of the child's standard output (and error, unless separate), or null
        SharedPipe Error;  // read end of the child's standard error when it is separate, or null
        pid_t Pid = -1;
    };

    struct ProcessTable {
        std::mutex StartMutex; // taken before TableMutex
        std::mutex TableMutex;
        std::unordered_map<UUID, TrackedProcess> Processes;
    };
    ProcessTable& GetTable()
    {
        static ProcessTable* s_Table = new ProcessTable(); // reader threads may outlive static destruction
        return *s_Table;
    }

    // The child's descriptors for one pipe, closed in the parent once the child has its copies.
    struct Pipe {
        int Ends[2] = { -1, -1 };
        ~Pipe()
        {
            for (int fd : Ends) {
                if (fd >= 0)
                    close(fd);
            }
        }
        int Release(int index)
        {
            int fd = Ends[index];
            Ends[index] = -1;
            return fd;
        }
    };

    // "<file>:<line> <call>: <system text>", the form every failed system call of this unit is logged in.
    void LogCallError(const char* file, int line, const char* call, int error)
    {
        TV_CORE_ERROR("{}:{} {}: {}", file, line, call, std::strerror(error));
    }
#define TV_LOG_CALL_ERROR(call, error) LogCallError(__FILE__, __LINE__, call, error)

    // A write to a pipe whose child has died must fail with EPIPE instead of killing the player.
    void IgnoreBrokenPipes()
    {
        static std::once_flag s_Once;
        std::call_once(s_Once, [] { std::signal(SIGPIPE, SIG_IGN); });
    }

    // Keeps pipe ends off descriptors 0 to 2, so the child's dup2 calls cannot overwrite one another
    // when the player runs with a standard stream closed.
    bool MoveAboveStandardStreams(int& fd)
    {
        if (fd > 2)
            return true;
        int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (moved < 0)
            return false;
        close(fd);
        fd = moved;
        return true;
    }

    bool MakePipe(Pipe& pipe, const char* call)
    {
        if (pipe2(pipe.Ends, O_CLOEXEC) != 0) {
            TV_LOG_CALL_ERROR(call, errno);
            return false;
        }
        if (!MoveAboveStandardStreams(pipe.Ends[0]) || !MoveAboveStandardStreams(pipe.Ends[1])) {
            TV_LOG_CALL_ERROR("fcntl(fd, F_DUPFD_CLOEXEC, 3)", errno);
            return false;
        }
        return true;
    }

    bool IsExecutableFile(const std::filesystem::path& path)
    {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
    }

    // A bare name is searched in the absolute PATH entries only: an empty or relative entry would run a
    // program from whatever the current directory happens to be.
    std::filesystem::path ResolveProgram(const std::filesystem::path& filePath)
    {
        if (filePath.empty())
            return {};
        if (filePath.has_parent_path())
            return std::filesystem::absolute(filePath);

        const char* searchPath = std::getenv("PATH");
        if (!searchPath)
            return {};
        for (const std::string& entry : Utils::SplitStringByChar(searchPath, ':')) {
            if (entry.empty() || entry[0] != '/')
                continue;
            std::filesystem::path candidate = std::filesystem::path(entry) / filePath;
            if (IsExecutableFile(candidate))
                return candidate;
        }
        return {};
    }

    std::vector<std::string> BuildArguments(const ProcessInfo& info)
    {
        std::vector<std::string> arguments;
        if (info.PrependFilePath || info.Arguments.empty())
            arguments.push_back(info.FilePath.string());
        arguments.insert(arguments.end(), info.Arguments.begin(), info.Arguments.end());
        return arguments;
    }

    int ExitCodeOf(int status)
    {
        if (WIFEXITED(status))
            return WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        return -1;
    }

    int WaitForExit(pid_t pid)
    {
        int status = 0;
        pid_t result;
        do {
            result = waitpid(pid, &status, 0);
        } while (result < 0 && errno == EINTR);
        return result < 0 ? -1 : ExitCodeOf(status);
    }

    // Reads the output pipe into `output` and discards a separate error pipe, until both end, or (with
    // `onlyReady`) until neither has a byte ready.
    void DrainPipes(const SharedPipe& outputPipe, const SharedPipe& errorPipe, std::string& output, bool onlyReady)
    {
        std::vector<std::pair<int, bool>> open; // descriptor, is the output
        if (outputPipe)
            open.emplace_back(outputPipe->FD, true);
        if (errorPipe)
            open.emplace_back(errorPipe->FD, false);
        char chunk[4096];
        while (!open.empty()) {
            std::vector<pollfd> polls;
            for (const auto& [fd, isOutput] : open)
                polls.push_back({ fd, POLLIN, 0 });
            int ready = poll(polls.data(), nfds_t(polls.size()), onlyReady ? 0 : -1);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return;
            for (size_t i = polls.size(); i-- > 0;) {
                if (polls[i].revents == 0)
                    continue;
                ssize_t count = read(polls[i].fd, chunk, sizeof(chunk));
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0) {
                    open.erase(open.begin() + std::ptrdiff_t(i));
                    continue;
                }
                if (open[i].second)
                    output.append(chunk, size_t(count));
            }
        }
    }

    // A detached child is not waited for by anyone else, so a thread collects its exit status; without
    // it every detached child would stay a zombie until the player ends.
    void ReapInBackground(pid_t pid)
    {
        std::thread([pid] { WaitForExit(pid); }).detach();
    }

    class SpawnSetup {
    public:
        SpawnSetup()
        {
            posix_spawn_file_actions_init(&Actions);
            posix_spawnattr_init(&Attributes);
        }
        ~SpawnSetup()
        {
            posix_spawn_file_actions_destroy(&Actions);
            posix_spawnattr_destroy(&Attributes);
        }
        SpawnSetup(const SpawnSetup&) = delete;
        SpawnSetup& operator=(const SpawnSetup&) = delete;

        posix_spawn_file_actions_t Actions;
        posix_spawnattr_t Attributes;
    };

    void DescribeChild(SpawnSetup& setup, const ProcessInfo& info, const Pipe& input, const Pipe& output,
                       const Pipe& error, const std::filesystem::path& workingDirectory)
    {
        posix_spawn_file_actions_t* actions = &setup.Actions;
        if (info.RedirectInput)
            posix_spawn_file_actions_adddup2(actions, input.Ends[0], STDIN_FILENO);
        else if (info.Detached)
            posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (info.RedirectOutput) {
            posix_spawn_file_actions_adddup2(actions, output.Ends[1], STDOUT_FILENO);
            if (!info.SeparateError)
                posix_spawn_file_actions_adddup2(actions, output.Ends[1], STDERR_FILENO);
        } else if (info.Detached) {
            posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            if (!info.SeparateError)
                posix_spawn_file_actions_adddup2(actions, STDOUT_FILENO, STDERR_FILENO);
        }
        if (info.SeparateError)
            posix_spawn_file_actions_adddup2(actions, error.Ends[1], STDERR_FILENO);
        // The child gets its three standard streams and nothing else of the player's.
        posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
        if (!workingDirectory.empty())
            posix_spawn_file_actions_addchdir_np(actions, workingDirectory.c_str());

        // The player ignores SIGPIPE and may block signals on its threads; the child starts clean.
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&setup.Attributes, &signals);
        sigaddset(&signals, SIGPIPE);
        posix_spawnattr_setsigdefault(&setup.Attributes, &signals);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (info.Detached)
            flags |= POSIX_SPAWN_SETSID;
        posix_spawnattr_setflags(&setup.Attributes, flags);
    }
}

UUID ProcessHelper::StartProcess(const ProcessInfo& info)
{
    IgnoreBrokenPipes();
    ProcessTable& table = GetTable();
    std::lock_guard start(table.StartMutex);

    std::filesystem::path program = ResolveProgram(info.FilePath);
    if (program.empty()) {
        TV_CORE_ERROR_TAG("ProcessHelper", "Cannot start '{}': no such program in the absolute PATH entries", info.FilePath.string());
        return 0;
    }
    std::filesystem::path workingDirectory = info.WorkingDirectory.empty() ? info.FilePath.parent_path() : info.WorkingDirectory;

    Pipe input, output, error;
    if (info.RedirectInput && !MakePipe(input, "pipe2(inputPipe, O_CLOEXEC)"))
        return 0;
    // Above the system's pipe-max-size the kernel refuses; the default size stays then.
    if (info.RedirectInput && info.InputPipeSize > 0)
        fcntl(input.Ends[1], F_SETPIPE_SZ, int(info.InputPipeSize));
    if (info.RedirectOutput && !MakePipe(output, "pipe2(outputPipe, O_CLOEXEC)"))
        return 0;
    if (info.SeparateError && !MakePipe(error, "pipe2(errorPipe, O_CLOEXEC)"))
        return 0;

    SpawnSetup setup;
    DescribeChild(setup, info, input, output, error, workingDirectory);

    std::vector<std::string> arguments = BuildArguments(info);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int spawnError = posix_spawn(&pid, program.c_str(), &setup.Actions, &setup.Attributes, argv.data(), environ);
    if (spawnError != 0) {
        TV_LOG_CALL_ERROR("posix_spawn(&pid, program, &actions, &attributes, argv, environ)", spawnError);
        return 0;
    }

    TrackedProcess process;
    process.Pid = pid;
    if (info.RedirectInput)
        process.Input = std::make_shared<PipeEnd>(input.Release(1));
    if (info.RedirectOutput)
        process.Output = std::make_shared<PipeEnd>(output.Release(0));
    if (info.SeparateError)
        process.Error = std::make_shared<PipeEnd>(error.Release(0));

    UUID id;
    if (info.Detached) {
        // Nobody can reach the parent's pipe ends of an untracked child; they close here.
        ReapInBackground(pid);
        return 0;
    }
    std::lock_guard lock(table.TableMutex);
    table.Processes[id] = std::move(process);
    return id;
}

ProcessResult ProcessHelper::WaitForProcess(UUID id)
{
    ProcessTable& table = GetTable();
    TrackedProcess process;
    {
        std::lock_guard lock(table.TableMutex);
        auto it = table.Processes.find(id);
        if (it == table.Processes.end()) {
            TV_CORE_WARN("Trying to wait on untracked process UUID {}!", uint64_t(id));
            return {};
        }
        process = std::move(it->second);
        table.Processes.erase(it);
    }

    // A child that reads its input to the end would otherwise never exit while the output is drained.
    process.Input.reset();

    // A separate error pipe is drained too: a child blocked on a full standard error would never exit.
    ProcessResult result;
    DrainPipes(process.Output, process.Error, result.Output, false);
    process.Output.reset();
    process.Error.reset();
    result.ExitCode = WaitForExit(process.Pid);
    return result;
}

std::optional<ProcessResult> ProcessHelper::WaitForProcessFor(UUID id, std::chrono::milliseconds timeout)
{
    ProcessTable& table = GetTable();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        TrackedProcess process;
        int status = 0;
        {
            // The child is reaped under the table lock, so SignalProcess never reaches a reused pid.
            std::lock_guard lock(table.TableMutex);
            auto it = table.Processes.find(id);
            if (it == table.Processes.end())
                return std::nullopt;
            pid_t reaped;
            do {
                reaped = waitpid(it->second.Pid, &status, WNOHANG);
            } while (reaped < 0 && errno == EINTR);
            if (reaped != 0) {
                process = std::move(it->second);
                table.Processes.erase(it);
            }
        }
        if (process.Pid > 0) {
            process.Input.reset();
            ProcessResult result;
            DrainPipes(process.Output, process.Error, result.Output, true);
            result.ExitCode = ExitCodeOf(status);
            return result;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(2)));
    }
}

bool ProcessHelper::SignalProcess(UUID id, int signal)
{
    ProcessTable& table = GetTable();
    std::lock_guard lock(table.TableMutex);
    auto it = table.Processes.find(id);
    return it != table.Processes.end() && kill(it->second.Pid, signal) == 0;
}

bool ProcessHelper::WriteProcess(UUID id, const void* data, uint64_t size)
{
    SharedPipe pipe;
    {
        ProcessTable& table = GetTable();
        std::lock_guard lock(table.TableMutex);
        auto it = table.Processes.find(id);
        if (it == table.Processes.end()) {
            TV_CORE_WARN_TAG("ProcessHelper", "WriteProcess: untracked process UUID {}", uint64_t(id));
            return false;
        }
        pipe = it->second.Input;
    }
    if (!pipe) {
        TV_CORE_WARN_TAG("ProcessHelper", "WriteProcess: pipe already closed for UUID {}", uint64_t(id));
        return false;
    }

    const char* bytes = static_cast<const char*>(data);
    uint64_t written = 0;
    while (written < size) {
        ssize_t count = write(pipe->FD, bytes + written, size - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            TV_CORE_WARN_TAG("ProcessHelper", "WriteProcess: write failed (error={}, written={}/{})",
                             count < 0 ? std::strerror(errno) : "nothing written", written, size);
            return false;
        }
        written += uint64_t(count);
    }
    return true;
}

namespace {
    uint32_t ReadPipe(UUID id, SharedPipe TrackedProcess::*member, void* buffer, uint32_t maxBytes)
    {
        SharedPipe pipe;
        {
            ProcessTable& table = GetTable();
            std::lock_guard lock(table.TableMutex);
            auto it = table.Processes.find(id);
            if (it == table.Processes.end())
                return 0;
            pipe = it->second.*member;
        }
        if (!pipe || maxBytes == 0)
            return 0;
        ssize_t count;
        do {
            count = read(pipe->FD, buffer, maxBytes);
        } while (count < 0 && errno == EINTR);
        return count > 0 ? uint32_t(count) : 0;
    }
}

uint32_t ProcessHelper::ReadProcess(UUID id, void* buffer, uint32_t maxBytes)
{
    return ReadPipe(id, &TrackedProcess::Output, buffer, maxBytes);
}

uint32_t ProcessHelper::ReadProcessError(UUID id, void* buffer, uint32_t maxBytes)
{
    return ReadPipe(id, &TrackedProcess::Error, buffer, maxBytes);
}

void ProcessHelper::CloseProcessInput(UUID id)
{
    SharedPipe released;
    ProcessTable& table = GetTable();
    std::lock_guard lock(table.TableMutex);
    auto it = table.Processes.find(id);
    if (it != table.Processes.end())
        released = std::move(it->second.Input);
}

void ProcessHelper::ShellOpen(const std::string& target)
{
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        TV_CORE_INFO_TAG("ProcessHelper", "ShellOpen: no display, not opening '{}'", target);
        return;
    }

    // Only an address or a path reaches xdg-open, and always as one argument that cannot read as an option.
    std::string argument;
    std::string lower = Utils::ToLowerCopy(target);
    if (lower.starts_with("http://") || lower.starts_with("https://")) {
        argument = target;
    } else if (std::error_code error; !target.empty() && std::filesystem::exists(target, error)) {
        argument = std::filesystem::absolute(target, error).string();
    }
    if (argument.empty()) {
        TV_CORE_WARN_TAG("ProcessHelper", "ShellOpen: '{}' is neither an http(s) address nor an existing file or folder", target);
        return;
    }

    ProcessInfo info;
    info.FilePath = "xdg-open";
    info.Arguments = { argument };
    info.Detached = true;
    StartProcess(info);
}

} // namespace Tovin
