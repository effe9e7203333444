#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sndfile.h>

namespace Tovin::Testing {

// Writes interleaved float samples as a sound file with libsndfile (format: SF_FORMAT_* bits) and
// returns the file's bytes.
std::vector<uint8_t> WriteSoundFile(const std::filesystem::path& path, int format, uint32_t sampleRate,
                                    uint32_t channels, const std::vector<float>& samples);
// Every frame of a sound file, interleaved, with its format in info; empty when it does not open.
std::vector<float> ReadInterleaved(const std::filesystem::path& path, SF_INFO& info);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace Tovin::Testing
