/*
 * Measures writing a recorded dataset to Parquet against DuckDB, with Zstd and with Snappy, and
 * encoding alone against a bare copy and compress. The rows are generated once and handed out as
 * views of 50 rows, so the writers take their input without a copy from here. The file benchmarks
 * report times they measure themselves, since DuckDB runs in a script whose start-up should not
 * count, and they label the result with the file size. The encode pair runs on the library's own
 * clock and keeps its output off the disk.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <zstd.h>

#include "ReaderScripts.h"
#include "Tovin/Parquet/FileWriter.h"
#include "Tovin/Recording/DatasetSchema.h"

using namespace Tovin;
using namespace Tovin::Parquet;

namespace {
// 100 episodes of 2,700 steps of one entity, action width 7, observation width 12, row groups of 50 rows.
constexpr int64_t kRows = 270000;
// Rows divided by this gives the 100 episodes.
constexpr int64_t kEpisodeRows = 2700;
constexpr int32_t kActionWidth = 7;
constexpr int32_t kObservationWidth = 12;
// Has to divide kRows: the write loops ask for a full group each time, and a remainder would reach
// past the end of the columns. As it stands there are 5400 groups.
constexpr int64_t kGroupRows = 50;

// Holds the data by column. The list columns are flattened, so action k of row i sits at i * 7 + k
// and the actions take 1,890,000 doubles.
struct EpisodeRows {
    std::vector<int64_t> Index, Ids, Episodes, Frames, Tasks;
    std::vector<double> Timestamps, Actions, Observations;

    EpisodeRows()
    {
        // Row 5000, for example, is frame 2300 of episode 1 with a timestamp of 2300 / 30, about
        // 76.67 s. Its first action is 5000 * 0.5 - 1 = 2499 and its first observation 1250.
        for (int64_t i = 0; i < kRows; ++i) {
            Index.push_back(i);
            Ids.push_back(1000);
            Episodes.push_back(i / kEpisodeRows);
            Frames.push_back(i % kEpisodeRows);
            Tasks.push_back(0);
            Timestamps.push_back(static_cast<double>(i % kEpisodeRows) / 30.0);
            for (int32_t k = 0; k < kActionWidth; ++k)
                Actions.push_back(static_cast<double>(i) * 0.5 + k * 0.01 - 1.0);
            for (int32_t k = 0; k < kObservationWidth; ++k)
                Observations.push_back(static_cast<double>(i) * 0.25 - k * 0.02);
        }
    }

    // The columns of rows [first, first + count).
    std::vector<ColumnView> Group(int64_t first, int64_t count) const
    {
        // Spans refer to the vectors and copy nothing, so the views are valid only as long as this
        // object lives.
        auto ints = [&](const std::vector<int64_t>& values) { return std::span(values).subspan(first, count); };
        // The views are given no names here, so their order is what ties them to the columns of
        // the schema.
        return {ColumnView::Int64(ints(Index)),
                ColumnView::Int64(ints(Ids)),
                ColumnView::Double(std::span(Timestamps).subspan(first, count)),
                ColumnView::Int64(ints(Episodes)),
                ColumnView::Int64(ints(Frames)),
                ColumnView::Int64(ints(Tasks)),
                ColumnView::DoubleList(std::span(Actions).subspan(first * kActionWidth, count * kActionWidth), kActionWidth),
                ColumnView::DoubleList(std::span(Observations).subspan(first * kObservationWidth, count * kObservationWidth),
                                       kObservationWidth)};
    }
};

const EpisodeRows& Rows()
{
    // Built on the first call and then shared. Callers fetch it before their timing loop, so
    // generating the rows is not measured.
    static const EpisodeRows s_Rows;
    return s_Rows;
}

Schema DataSchema() { return Data::DataFileSchema("robot_id", kActionWidth, kObservationWidth); }

std::filesystem::path ScratchFile(const char* name)
{
    std::filesystem::path directory = std::filesystem::temp_directory_path() / "tovin-parquet-bench";
    // Does nothing when the directory already exists.
    std::filesystem::create_directories(directory);
    return directory / name;
}

// The label carries the file's size beside the ratio's limit, if any.
void Label(benchmark::State& state, const char* limit, const std::filesystem::path& path)
{
    std::error_code error;
    // The overload with an error code does not throw, so a file that cannot be read is reported as
    // 0 bytes. The limit text brings its own trailing space, which gives a label such as
    // "limit=1.0 bytes=5000".
    uintmax_t bytes = std::filesystem::file_size(path, error);
    state.SetLabel(fmt::format("{}bytes={}", limit, error ? 0 : bytes));
}

void WriteEpisodes(benchmark::State& state, Codec codec, const char* name)
{
    const EpisodeRows& rows = Rows();
    std::filesystem::path path = ScratchFile(name);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        FileWriter writer;
        bool ok = writer.Open(path, DataSchema(), {codec, 1}).Ok;
        // Stops at the first group that fails, and Close is then skipped as well. Close lies
        // inside the measured span, so finishing the file counts as part of writing it.
        for (int64_t first = 0; ok && first < kRows; first += kGroupRows)
            ok = writer.WriteRowGroup(rows.Group(first, kGroupRows)).Ok;
        ok = ok && writer.Close().Ok;
        auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("writing failed");
            return;
        }
        // Hands the measured seconds to the library, which needs the manual time mode set at
        // registration.
        state.SetIterationTime(elapsed);
    }
    Label(state, "limit=1.0 ", path);
}

// DuckDB's own COPY of the same rows, timed inside the reader's node script.
void DuckDBWrite(benchmark::State& state, const char* codec, const char* name)
{
    std::filesystem::path path = ScratchFile(name);
    for (auto _ : state) {
        std::string output;
        double milliseconds = 0;
        unsigned long long bytes = 0;
        // The script must print the milliseconds and the byte count, and anything that does not
        // give both numbers counts as a failure. The byte count only serves that check, as the
        // label reads the size from the disk.
        if (!Bench::RunReaderScript("bench.mjs", {path.string(), codec, std::to_string(kRows), std::to_string(kEpisodeRows)}, output)
            || std::sscanf(output.c_str(), "%lf %llu", &milliseconds, &bytes) != 2) {
            state.SkipWithError(("the DuckDB baseline failed: " + output).c_str());
            return;
        }
        // The library expects seconds, so 1500 ms becomes 1.5.
        state.SetIterationTime(milliseconds / 1000.0);
    }
    Label(state, "", path);
}

void ParquetEpisodeWrite_Baseline(benchmark::State& state) { DuckDBWrite(state, "zstd", "duckdb-zstd.parquet"); }
void ParquetEpisodeWrite_Subject(benchmark::State& state) { WriteEpisodes(state, Codec::Zstd, "tovin-zstd.parquet"); }
void ParquetEpisodeWriteSnappy_Baseline(benchmark::State& state) { DuckDBWrite(state, "snappy", "duckdb-snappy.parquet"); }
void ParquetEpisodeWriteSnappy_Subject(benchmark::State& state)
{
    WriteEpisodes(state, Codec::Snappy, "tovin-snappy.parquet");
}

// Discards the bytes: the encode benchmark measures the writer, not the disk.
class NullStream final : public OutputStream {
public:
    int Write(const void*, size_t) override { return 0; }
    int Close() override { return 0; }
};

// What any writer of these columns must at least do: copy each column's bytes and compress them.
void ParquetColumnEncode_Baseline(benchmark::State& state)
{
    const EpisodeRows& rows = Rows();
    // One context serves all the calls, which saves setting up the compressor's memory for each
    // column.
    ZSTD_CCtx* context = ZSTD_createCCtx();
    std::vector<uint8_t> copy, compressed;
    for (auto _ : state) {
        for (int64_t first = 0; first < kRows; first += kGroupRows) {
            for (const ColumnView& column : rows.Group(first, kGroupRows)) {
                // Both value types are 8 bytes wide, so only the pointer depends on the type. An
                // integer column of 50 rows gives 400 bytes.
                const void* data = column.Type == ColumnType::Int64 ? static_cast<const void*>(column.Int64s.data())
                                                                    : static_cast<const void*>(column.Doubles.data());
                size_t size = column.ValueCount() * 8;
                copy.resize(size);
                std::memcpy(copy.data(), data, size);
                // The bound is the worst case for this input size, so the compression cannot run
                // out of room.
                compressed.resize(ZSTD_compressBound(size));
                benchmark::DoNotOptimize(ZSTD_compressCCtx(context, compressed.data(), compressed.size(), copy.data(), size, 1));
            }
        }
    }
    ZSTD_freeCCtx(context);
}

void ParquetColumnEncode_Subject(benchmark::State& state)
{
    const EpisodeRows& rows = Rows();
    for (auto _ : state) {
        FileWriter writer;
        // The stream passed last takes the output in place of a file.
        writer.Open(ScratchFile("null.parquet"), DataSchema(), {Codec::Zstd, 1}, {}, std::make_unique<NullStream>());
        for (int64_t first = 0; first < kRows; first += kGroupRows)
            writer.WriteRowGroup(rows.Group(first, kGroupRows));
        // Ends the run without Close, so the cost of closing is not part of this measurement.
        writer.Abort();
    }
    state.SetLabel("limit=1.3");
}
} // namespace

// The file benchmarks run just 2 iterations, each of which writes the whole dataset.
BENCHMARK(ParquetEpisodeWrite_Baseline)->Name("ParquetEpisodeWrite/Baseline")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ParquetEpisodeWrite_Subject)->Name("ParquetEpisodeWrite/Subject")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ParquetEpisodeWriteSnappy_Baseline)->Name("ParquetEpisodeWriteSnappy/Baseline")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ParquetEpisodeWriteSnappy_Subject)->Name("ParquetEpisodeWriteSnappy/Subject")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
// Without manual time, the library times the whole loop body, including the creation of the views.
BENCHMARK(ParquetColumnEncode_Baseline)->Name("ParquetColumnEncode/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ParquetColumnEncode_Subject)->Name("ParquetColumnEncode/Subject")->Unit(benchmark::kMillisecond);
