/*
 * Times reading a 10 MB sound from a bank in pieces of 64 KiB, and opening a bank of 10,000 index
 * entries, against the same done with C and standard streams. WriteBank makes the test files: a
 * header, then one record of handle and entry per sound, then the packed bytes. LargeBank and
 * WideBank write their file to the temporary directory on first use and afterwards just return its
 * path. The baselines rely on that layout directly, so they must change along with it.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;

namespace {
    constexpr uint64_t PackedSize = 10'000'000;
    constexpr uint64_t ReadSize = 64 * 1024;
    constexpr uint32_t IndexEntries = 10'000;

    std::filesystem::path BenchFile(const char* name)
    {
        return std::filesystem::temp_directory_path() / (std::string("tovin-bench-") + name);
    }

    void WriteBank(const std::filesystem::path& path, uint32_t count, uint64_t packedSize)
    {
        FileStreamWriter writer(path);
        SoundBankHeader header;
        header.Version = SoundBank::Version;
        header.FileCount = count;
        writer.WriteRaw(header);
        // Packed bytes begin right behind the header and the index, so their offset depends on the
        // number of entries.
        const uint64_t data = sizeof(SoundBankHeader) + SoundBank::EntrySize * count;
        for (uint32_t i = 0; i < count; i++) {
            // Steps by a fixed amount so that no two handles are equal: 1000000, 1007919, 1015838
            // and so on.
            writer.WriteRaw<uint64_t>(1000000 + uint64_t(i) * 7919);
            // The first entry owns all the packed bytes; the others have the same offset and a
            // size of zero, so the index can be long without the file holding more data.
            SoundBankEntry entry { data, i == 0 ? packedSize : 0, { 2.0, 48000, 16, 2, packedSize } };
            writer.WriteRaw(entry);
        }
        std::vector<char> bytes(packedSize);
        // Keeps the low byte of i * 31, giving 0, 31, 62 and so on, with the pattern repeating
        // after 256 bytes.
        for (uint64_t i = 0; i < packedSize; i++)
            bytes[i] = char(i * 31);
        writer.WriteData(bytes.data(), bytes.size());
    }

    // One 10 MB sound behind a one-entry index.
    const std::filesystem::path& LargeBank()
    {
        // A static local is initialised once, by the first call, so the file is written once per
        // process however many benchmarks ask for it.
        static const std::filesystem::path path = [] {
            std::filesystem::path file = BenchFile("large.tsb");
            WriteBank(file, 1, PackedSize);
            return file;
        }();
        return path;
    }

    void RangedReaderRead_Baseline(benchmark::State& state)
    {
        std::vector<char> chunk(ReadSize);
        // Skips the header and the single index record to reach the first packed byte.
        const long start = long(sizeof(SoundBankHeader) + SoundBank::EntrySize);
        for (auto _ : state) {
            std::FILE* file = std::fopen(LargeBank().c_str(), "rb");
            std::fseek(file, start, SEEK_SET);
            uint64_t total = 0;
            while (total < PackedSize) {
                // The last piece is shorter: 152 full reads cover 9,961,472 bytes, which leaves
                // 38,528 for the 153rd.
                const size_t want = size_t(std::min<uint64_t>(ReadSize, PackedSize - total));
                total += std::fread(chunk.data(), 1, want, file);
            }
            std::fclose(file);
            benchmark::DoNotOptimize(chunk.data());
        }
        // Total bytes over all iterations, from which the library reports a throughput.
        state.SetBytesProcessed(int64_t(state.iterations() * PackedSize));
    }
    BENCHMARK(RangedReaderRead_Baseline)->Name("RangedReaderRead/Baseline")->Unit(benchmark::kMillisecond);

    void RangedReaderRead_Read(benchmark::State& state)
    {
        // The bank is opened once and its index read outside the loop; the timed part makes a
        // reader per turn, as the baseline opens its file per turn.
        Ref<SoundBank> bank = Ref<SoundBank>::Create(LargeBank());
        // The index has one entry, so the first handle is the handle of the large sound.
        const AssetHandle handle = bank->GetIndex().begin()->first;
        std::vector<char> chunk(ReadSize);
        for (auto _ : state) {
            std::unique_ptr<RangedFileReader> reader = bank->CreateReader(handle);
            uint64_t before = 0;
            // The loop asks for full pieces and recognises the end by a position that no longer
            // moves, so it makes one more read than there are pieces.
            for (;;) {
                reader->ReadData(chunk.data(), ReadSize);
                const uint64_t position = reader->GetStreamPosition();
                if (position == before)
                    break;
                before = position;
            }
            benchmark::DoNotOptimize(chunk.data());
        }
        state.SetBytesProcessed(int64_t(state.iterations() * PackedSize));
        state.SetLabel("limit=1.1");
    }
    BENCHMARK(RangedReaderRead_Read)->Name("RangedReaderRead/Read")->Unit(benchmark::kMillisecond);

    // 10,000 entries, no packed bytes.
    const std::filesystem::path& WideBank()
    {
        // Written once like the large bank, but with a packed size of zero, so opening it is all
        // index work.
        static const std::filesystem::path path = [] {
            std::filesystem::path file = BenchFile("wide.tsb");
            WriteBank(file, IndexEntries, 0);
            return file;
        }();
        return path;
    }

    void SoundBankOpen_Baseline(benchmark::State& state)
    {
        for (auto _ : state) {
            std::ifstream in(WideBank(), std::ios::binary);
            SoundBankHeader header;
            in.read(reinterpret_cast<char*>(&header), sizeof(header));
            // Sized from the header just read, so the whole index comes in with a single read.
            std::vector<char> bytes(SoundBank::EntrySize * header.FileCount);
            in.read(bytes.data(), std::streamsize(bytes.size()));
            std::unordered_map<uint64_t, SoundBankEntry> index;
            // Room for every entry up front, so the map does not rehash while it fills.
            index.reserve(header.FileCount);
            for (uint32_t i = 0; i < header.FileCount; i++) {
                // Record i starts at i * EntrySize and holds the 8-byte handle followed directly
                // by the entry.
                const char* record = bytes.data() + uint64_t(i) * SoundBank::EntrySize;
                uint64_t handle;
                SoundBankEntry entry;
                // Copied out with memcpy because a record inside the byte buffer need not be
                // aligned for these types.
                std::memcpy(&handle, record, sizeof(handle));
                std::memcpy(&entry, record + sizeof(handle), sizeof(entry));
                // If a handle occurred twice, the later record would win.
                index.insert_or_assign(handle, entry);
            }
            benchmark::DoNotOptimize(index.size());
        }
    }
    BENCHMARK(SoundBankOpen_Baseline)->Name("SoundBankOpen/Baseline");

    void SoundBankOpen_Open(benchmark::State& state)
    {
        for (auto _ : state) {
            // A new bank per turn, so the index is read from the file each time and the bank is
            // freed within the measured time.
            Ref<SoundBank> bank = Ref<SoundBank>::Create(WideBank());
            benchmark::DoNotOptimize(bank->GetIndex().size());
        }
        state.SetLabel("limit=1.3");
    }
    BENCHMARK(SoundBankOpen_Open)->Name("SoundBankOpen/Open");
}
