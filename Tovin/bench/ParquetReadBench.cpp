#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <zstd.h>

#include "ReaderScripts.h"
#include "Tovin/Parquet/FileReader.h"
#include "Tovin/Parquet/ThriftCompactReader.h"
#include "Tovin/Robotics/MotionData.h"

using namespace Tovin;
using namespace Tovin::Parquet;

namespace {

// A recorded motion of the size users load: 20,000 frames (400 s at 50 FPS) of 30 bodies and 29 joints.
constexpr int kFrames = 20000;
constexpr int kBodies = 30;
constexpr int kJoints = 29;

// The motion table as DuckDB writes it (readbench.mjs), made once per process and codec; empty with the
// error in `error` when the independent reader is missing or fails.
const std::filesystem::path& MotionFile(const std::string& codec, std::string& error)
{
    static std::map<std::string, std::filesystem::path> s_Files;
    static std::map<std::string, std::string> s_Errors;
    if (!s_Files.contains(codec)) {
        std::filesystem::path directory = std::filesystem::temp_directory_path() / "tovin-parquet-bench";
        std::filesystem::create_directories(directory);
        std::filesystem::path path = directory / ("motion-" + codec + ".parquet");
        std::string output;
        if (!Bench::RunReaderScript("readbench.mjs", {"write", path.string(), codec, std::to_string(kFrames),
                                                      std::to_string(kBodies), std::to_string(kJoints)}, output)) {
            s_Errors[codec] = "the DuckDB motion file could not be written: " + output;
            path.clear();
        }
        s_Files[codec] = path;
    }
    error = s_Errors[codec];
    return s_Files[codec];
}

// The file's nine columns into their data, one per column.
bool ReadEveryColumn(FileReader& reader, std::vector<ColumnData>& columns)
{
    columns.resize(reader.Columns().size());
    for (size_t i = 0; i < columns.size(); ++i)
        if (!reader.ReadColumn(reader.Columns()[i].Name, columns[i]).Ok)
            return false;
    return true;
}

// The codec's motion file, or null after skipping the benchmark.
const std::filesystem::path* MotionFileOrSkip(benchmark::State& state, const std::string& codec)
{
    std::string error;
    const std::filesystem::path& path = MotionFile(codec, error);
    if (path.empty()) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return &path;
}

// Opens the codec's motion file, or skips the benchmark.
bool OpenMotion(benchmark::State& state, const std::string& codec, FileReader& reader)
{
    const std::filesystem::path* path = MotionFileOrSkip(state, codec);
    if (!path)
        return false;
    if (Status status = reader.Open(*path); !status.Ok) {
        state.SkipWithError(status.Message.c_str());
        return false;
    }
    return true;
}

// DuckDB on one thread reading every column of the file into a table, timed inside readbench.mjs.
void ParquetMotionRead_Baseline(benchmark::State& state)
{
    const std::filesystem::path* file = MotionFileOrSkip(state, "zstd");
    if (!file)
        return;
    const std::filesystem::path& path = *file;
    for (auto _ : state) {
        std::string output;
        double milliseconds = 0;
        if (!Bench::RunReaderScript("readbench.mjs", {"read", path.string()}, output) ||
            std::sscanf(output.c_str(), "%lf", &milliseconds) != 1) {
            state.SkipWithError(("the DuckDB read failed: " + output).c_str());
            return;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
}

// The engine's reader opening the file and decoding every column into fresh data.
void ParquetMotionRead_Subject(benchmark::State& state)
{
    const std::filesystem::path* file = MotionFileOrSkip(state, "zstd");
    if (!file)
        return;
    const std::filesystem::path& path = *file;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FileReader reader;
        std::vector<ColumnData> columns;
        if (!reader.Open(path).Ok || !ReadEveryColumn(reader, columns)) {
            state.SkipWithError("the engine's reader failed on the motion file");
            return;
        }
        benchmark::DoNotOptimize(columns.data());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetLabel("limit=1.2");
}

// The decoded bytes of every column (values and offsets) and a copy of them into buffers of that size,
// filled once, so a copy touches no fresh memory.
struct DecodedCopy {
    std::vector<std::vector<uint8_t>> Sources, Targets;

    explicit DecodedCopy(const std::vector<ColumnData>& columns)
    {
        auto add = [&](const void* data, size_t bytes) {
            Sources.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
            Targets.emplace_back(bytes, uint8_t(1));
        };
        for (const ColumnData& column : columns) {
            add(column.Doubles.data(), column.Doubles.size() * sizeof(double));
            add(column.Int64s.data(), column.Int64s.size() * sizeof(int64_t));
            add(column.RowOffsets.data(), column.RowOffsets.size() * sizeof(uint64_t));
            add(column.InnerOffsets.data(), column.InnerOffsets.size() * sizeof(uint64_t));
        }
    }

    void Copy()
    {
        for (size_t i = 0; i < Sources.size(); ++i)
            if (!Sources[i].empty())
                std::memcpy(Targets[i].data(), Sources[i].data(), Sources[i].size());
        benchmark::ClobberMemory();
    }
};

// Decoding every column of an opened file into data read before (so its memory is reused, as the copy's,
// and no timed read pays for the first touch of fresh pages or the page buffer and decompressor it makes).
void DecodeEveryColumn(benchmark::State& state, const std::string& codec)
{
    FileReader reader;
    if (!OpenMotion(state, codec, reader))
        return;
    std::vector<ColumnData> columns;
    if (!ReadEveryColumn(reader, columns)) {
        state.SkipWithError("the engine's reader failed on the motion file");
        return;
    }
    for (auto _ : state) {
        if (!ReadEveryColumn(reader, columns)) {
            state.SkipWithError("the engine's reader failed on the motion file");
            return;
        }
        benchmark::DoNotOptimize(columns.data());
    }
}

void ParquetColumnDecode_Baseline(benchmark::State& state)
{
    FileReader reader;
    std::vector<ColumnData> columns;
    if (!OpenMotion(state, "uncompressed", reader) || !ReadEveryColumn(reader, columns))
        return;
    DecodedCopy copy(columns);
    for (auto _ : state)
        copy.Copy();
}

void ParquetColumnDecode_Subject(benchmark::State& state)
{
    DecodeEveryColumn(state, "uncompressed");
    state.SetLabel("limit=2.0");
}

// The compressed bytes of every page of the file's column chunks (the page headers' sizes), with the size
// each decompresses to.
struct CompressedPage {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Decompressed = 0;
};

std::vector<CompressedPage> CompressedPages(const FileReader& reader, const std::vector<uint8_t>& file)
{
    std::vector<CompressedPage> pages;
    for (const FileReader::RowGroup& group : reader.RowGroups()) {
        for (const FileReader::LeafChunk& chunk : group.Leaves) {
            const uint8_t* position = file.data() + chunk.Start;
            const uint8_t* end = position + chunk.Size;
            while (position < end) {
                ThriftCompactReader thrift(position, size_t(end - position));
                int32_t uncompressed = 0, compressed = 0, levels = 0;
                thrift.ReadStruct([&](int16_t id, uint8_t type) {
                    if (id == 2) {
                        uncompressed = thrift.ReadI32();
                    } else if (id == 3) {
                        compressed = thrift.ReadI32();
                    } else if (id == 8) { // a v2 data page: its levels are stored uncompressed
                        thrift.ReadStruct([&](int16_t field, uint8_t fieldType) {
                            if (field == 5 || field == 6)
                                levels += thrift.ReadI32();
                            else
                                thrift.Skip(fieldType);
                        });
                    } else {
                        thrift.Skip(type);
                    }
                });
                if (thrift.Failed())
                    return {};
                const uint8_t* body = position + thrift.Position();
                pages.push_back({body + levels, size_t(compressed - levels), size_t(uncompressed - levels)});
                position = body + compressed;
            }
        }
    }
    return pages;
}

void ParquetColumnDecodeZstd_Baseline(benchmark::State& state)
{
    FileReader reader;
    std::vector<ColumnData> columns;
    if (!OpenMotion(state, "zstd", reader) || !ReadEveryColumn(reader, columns))
        return;
    std::string error;
    std::ifstream stream(MotionFile("zstd", error), std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const std::vector<CompressedPage> pages = CompressedPages(reader, file);
    size_t largest = 0;
    for (const CompressedPage& page : pages)
        largest = std::max(largest, page.Decompressed);
    if (pages.empty()) {
        state.SkipWithError("the motion file's pages could not be walked");
        return;
    }
    std::vector<uint8_t> page(largest);
    ZSTD_DCtx* context = ZSTD_createDCtx();
    DecodedCopy copy(columns);
    for (auto _ : state) {
        for (const CompressedPage& compressed : pages)
            benchmark::DoNotOptimize(ZSTD_decompressDCtx(context, page.data(), compressed.Decompressed, compressed.Data, compressed.Size));
        copy.Copy();
    }
    ZSTD_freeDCtx(context);
}

void ParquetColumnDecodeZstd_Subject(benchmark::State& state)
{
    DecodeEveryColumn(state, "zstd");
    state.SetLabel("limit=1.3");
}

// The reader alone on the zstd file, as the motion load below reads it.
void MotionDataLoad_Baseline(benchmark::State& state)
{
    const std::filesystem::path* file = MotionFileOrSkip(state, "zstd");
    if (!file)
        return;
    const std::filesystem::path& path = *file;
    for (auto _ : state) {
        FileReader reader;
        std::vector<ColumnData> columns;
        benchmark::DoNotOptimize(reader.Open(path).Ok && ReadEveryColumn(reader, columns));
    }
}

// The agent's dataset load: the same reads, the checks and the six float arrays.
void MotionDataLoad_Subject(benchmark::State& state)
{
    const std::filesystem::path* file = MotionFileOrSkip(state, "zstd");
    if (!file)
        return;
    const std::filesystem::path& path = *file;
    for (auto _ : state) {
        Robotics::MotionData motion;
        if (!motion.Load(path) || motion.Frames() != kFrames) {
            state.SkipWithError("the motion file did not load");
            return;
        }
        benchmark::DoNotOptimize(motion.BodyPosition(0, 0));
    }
    state.SetLabel("limit=1.3");
}

} // namespace

BENCHMARK(ParquetMotionRead_Baseline)->Name("ParquetMotionRead/Baseline")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ParquetMotionRead_Subject)->Name("ParquetMotionRead/Subject")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ParquetColumnDecode_Baseline)->Name("ParquetColumnDecode/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ParquetColumnDecode_Subject)->Name("ParquetColumnDecode/Subject")->Unit(benchmark::kMillisecond);
BENCHMARK(ParquetColumnDecodeZstd_Baseline)->Name("ParquetColumnDecodeZstd/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ParquetColumnDecodeZstd_Subject)->Name("ParquetColumnDecodeZstd/Subject")->Unit(benchmark::kMillisecond);
BENCHMARK(MotionDataLoad_Baseline)->Name("MotionDataLoad/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(MotionDataLoad_Subject)->Name("MotionDataLoad/Subject")->Unit(benchmark::kMillisecond);
