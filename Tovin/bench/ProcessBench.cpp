/*
 * Compares starting a trivial program and waiting for it through ProcessHelper with doing the same
 * through posix_spawn and waitpid.
 */
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include "Tovin/Core/ProcessHelper.h"

extern char** environ;

namespace {
    constexpr const char* Program = "/usr/bin/true";
}

static void Spawn_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        pid_t pid;
        char* argv[] = { const_cast<char*>(Program), nullptr };
        if (posix_spawn(&pid, Program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("posix_spawn failed");
            break;
        }
        int status;
        // Reaps the child; without it every iteration would leave a zombie process behind.
        waitpid(pid, &status, 0);
    }
}
// Wall time is used because the parent is mostly blocked in the wait, which CPU time would not
// show.
BENCHMARK(Spawn_Baseline)->Name("Spawn/Baseline")->UseRealTime();

static void Spawn_Subject(benchmark::State& state)
{
    Tovin::ProcessInfo info;
    info.FilePath = Program;
    for (auto _ : state) {
        Tovin::UUID id = Tovin::ProcessHelper::StartProcess(info);
        if (id == 0) {
            state.SkipWithError("StartProcess failed");
            break;
        }
        benchmark::DoNotOptimize(Tovin::ProcessHelper::WaitForProcess(id));
    }
    state.SetLabel("limit=1.2");
}
BENCHMARK(Spawn_Subject)->Name("Spawn/Subject")->UseRealTime();
