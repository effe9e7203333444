#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace Tovin {

struct AssetMetadata;

// What the audio engine needs to know of a sound file before it opens it. The same fields, in this
// order and these widths, end every index entry of a sound bank.
struct AudioFileInfo {
    double Duration = 0.0;     // seconds: frames / sample rate
    uint32_t SamplingRate = 0; // Hz, never 0 in a record that was read
    uint16_t BitDepth = 0;     // bits per sample; 0 for Ogg Vorbis
    uint16_t NumChannels = 0;
    uint64_t FileSize = 0;     // WAV: the end of the sample data; Ogg: the file's size on disk
};
static_assert(sizeof(AudioFileInfo) == 24);

namespace Audio {

    // By the path's extension, compared exactly: ".wav" and ".ogg". Nothing for any other extension, or a
    // file that cannot be read, is damaged or has a sample rate of 0; nothing is logged and nothing throws.
    std::optional<AudioFileInfo> GetAudioFileInfo(const std::filesystem::path& path);
    // The file the active project's editor asset manager resolves for the metadata; nothing without one.
    std::optional<AudioFileInfo> GetAudioFileInfo(const AssetMetadata& metadata);

    // The two readers behind GetAudioFileInfo, whatever the extension.
    std::optional<AudioFileInfo> ReadWavInfo(const std::filesystem::path& path);
    std::optional<AudioFileInfo> ReadOggInfo(const std::filesystem::path& path);

} // namespace Audio

} // namespace Tovin
