#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "Support/ByteBuilder.h"

namespace Tovin::Testing {

// Writes a 440 Hz sine of `frames` frames with libsndfile (format: SF_FORMAT_* bits); the file's bytes.
std::vector<uint8_t> WriteTone(const std::filesystem::path& path, int format, uint32_t rate, uint32_t channels, uint64_t frames);

// One index entry of a hand-assembled sound bank, exactly as it is to be written.
struct BankEntry {
    uint64_t Handle = 0;
    uint64_t Offset = 0;
    uint64_t Size = 0;
    double Duration = 0.0;
    uint32_t Rate = 0;
    uint16_t Bits = 0;
    uint16_t Channels = 0;
    uint64_t FileSize = 0;
};

// The 16-byte header followed by the entries; the test appends the packed bytes.
ByteBuilder BankHeader(uint32_t count, uint32_t version = 1, std::string_view magic = "TVSB");
ByteBuilder BankIndex(const std::vector<BankEntry>& entries, uint32_t version = 1, std::string_view magic = "TVSB");

// A bank of whole files laid out as tvpack lays them out (each file on an 8-byte boundary after the index);
// each entry's Offset and Size are filled in from the file it is given with.
struct BankFile {
    BankEntry Entry;
    std::vector<uint8_t> Bytes;
};
ByteBuilder PackedBank(std::vector<BankFile> files);

} // namespace Tovin::Testing
