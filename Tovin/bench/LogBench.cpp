#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include <spdlog/logger.h>
#include <unistd.h>

#include "Tovin/Core/Log.h"

using namespace Tovin;

namespace {
    // Logging into a scratch directory for one benchmark run: started and shut down by each benchmark, so no
    // other benchmark runs with the logs open. The files are removed with the directory.
    struct BenchLogging {
        std::filesystem::path Directory;
        std::filesystem::path Previous;

        BenchLogging()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "tovin-bench-XXXXXX").string();
            Directory = mkdtemp(pattern.data());
            Previous = std::filesystem::current_path();
            std::filesystem::current_path(Directory);
            Log::Init();
        }
        ~BenchLogging()
        {
            Log::Shutdown();
            std::filesystem::current_path(Previous);
            std::error_code error;
            std::filesystem::remove_all(Directory, error);
        }
    };
}

// A message whose tag filter rejects it costs one table lookup.
static void TagFilterRejected_Baseline(benchmark::State& state)
{
    Log::TagTable table = Log::DefaultTagFilterTable();
    std::string_view tag = "Timer";
    for (auto _ : state) {
        auto it = table.find(tag);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(TagFilterRejected_Baseline)->Name("TagFilterRejected/Baseline");

static void TagFilterRejected_Subject(benchmark::State& state)
{
    BenchLogging logging;
    int value = 42;
    for (auto _ : state) {
        TV_CORE_TRACE_TAG("Timer", "value {}", value);
        benchmark::ClobberMemory();
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(TagFilterRejected_Subject)->Name("TagFilterRejected/Subject");

// An accepted message against the same line written by spdlog directly on the same logger.
static void TagFilterAccepted_Baseline(benchmark::State& state)
{
    BenchLogging logging;
    spdlog::logger& logger = *Log::GetCoreLogger();
    int value = 42;
    for (auto _ : state)
        logger.log(spdlog::level::trace, "[{}] value {}", "Core", value);
}
BENCHMARK(TagFilterAccepted_Baseline)->Name("TagFilterAccepted/Baseline");

static void TagFilterAccepted_Subject(benchmark::State& state)
{
    BenchLogging logging;
    int value = 42;
    for (auto _ : state)
        TV_CORE_TRACE_TAG("Core", "value {}", value);
    state.SetLabel("limit=1.2");
}
BENCHMARK(TagFilterAccepted_Subject)->Name("TagFilterAccepted/Subject");
