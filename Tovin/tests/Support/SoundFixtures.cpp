/*
 * Produces sound files and sound bank bytes for tests. PackedBank lays out the files, then builds
 * on BankIndex, which builds on BankHeader; the lower two write the values they are given, so a
 * test can also make banks whose fields don't agree.
 */
#include "Support/SoundFixtures.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace Tovin::Testing {

std::vector<uint8_t> WriteTone(const std::filesystem::path& path, int format, uint32_t rate, uint32_t channels, uint64_t frames)
{
    std::vector<float> samples(frames * channels);
    for (uint64_t i = 0; i < samples.size(); i++)
        samples[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 440.0 * double(i / channels) / rate));
    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = int(channels);
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    sf_writef_float(file, samples.data(), sf_count_t(frames));
    // Closing completes the file on disk, so it has to come before the bytes are read back.
    sf_close(file);
    return ByteBuilder::ReadBytes(path);
}

ByteBuilder BankHeader(uint32_t count, uint32_t version, std::string_view magic)
{
    ByteBuilder bytes;
    bytes.Raw(magic).U32(version).U32(count).U32(0);
    return bytes;
}

ByteBuilder BankIndex(const std::vector<BankEntry>& entries, uint32_t version, std::string_view magic)
{
    ByteBuilder bytes = BankHeader(uint32_t(entries.size()), version, magic);
    for (const BankEntry& e : entries)
        bytes.U64(e.Handle).U64(e.Offset).U64(e.Size).F64(e.Duration).U32(e.Rate).U16(e.Bits).U16(e.Channels).U64(e.FileSize);
    return bytes;
}

ByteBuilder PackedBank(std::vector<BankFile> files)
{
    // Each index entry takes 48 bytes (four 8-byte fields, 4 + 2 + 2, then 8) after a 16-byte
    // header, so a field added to BankIndex must be counted here.
    uint64_t offset = 16 + 48 * files.size();
    for (BankFile& file : files) {
        // Rounds up to a multiple of 8: with two files, the first starts at 112; if it has 10
        // bytes it ends at 122 and the second starts at 128.
        offset = (offset + 7) / 8 * 8;
        file.Entry.Offset = offset;
        file.Entry.Size = file.Bytes.size();
        offset += file.Bytes.size();
    }
    std::vector<BankEntry> entries;
    for (const BankFile& file : files)
        entries.push_back(file.Entry);
    ByteBuilder bytes = BankIndex(entries);
    for (const BankFile& file : files) {
        // Pads up to the offset already written in the index, here 6 zero bytes for the example
        // above. The subtraction is unsigned, so the offsets must never fall behind the bytes
        // written.
        bytes.Zero(file.Entry.Offset - bytes.Size());
        bytes.Raw(std::string_view(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size()));
    }
    return bytes;
}

} // namespace Tovin::Testing
