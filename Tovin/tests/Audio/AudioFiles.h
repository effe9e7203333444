#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Tovin::Testing {

// Writes interleaved float samples as a sound file with libsndfile (format: SF_FORMAT_* bits) and
// returns the file's bytes.
std::vector<uint8_t> WriteSoundFile(const std::filesystem::path& path, int format, uint32_t sampleRate,
                                    uint32_t channels, const std::vector<float>& samples);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace Tovin::Testing
