/*
 * Turns a YAML list of tone descriptions into sound files through libsndfile. ReadTone checks one
 * entry and converts it to a Tone, ReadTones applies it to the list, and WriteTone generates the
 * samples of one Tone and writes them. CheckToneDescription stops after the reading step, so it
 * accepts a list by the same rules as WriteToneFiles.
 */
#include "PackTools/ToneFiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <vector>

#include <fmt/format.h>
#include <sndfile.h>
#include <yaml-cpp/yaml.h>

#include "PackTools/DescriptionList.h"

#include "Tovin/Asset/AssetPaths.h"

namespace Tovin {

namespace {

// A tone's samples, as 16-bit PCM, stay below this; the samples are made and written this many frames at a time.
constexpr uint64_t MaxToneBytes = uint64_t(1) << 30;
constexpr uint64_t BlockFrames = 4096;

struct Tone {
    std::filesystem::path File;
    double Frequency = 0.0;
    double Seconds = 0.0;
    uint32_t Rate = 0;
    uint32_t Channels = 0;
    int Format = 0; // libsndfile's format bits
};

template <typename T>
std::optional<T> Field(const YAML::Node& entry, const char* key)
{
    const YAML::Node value = entry[key];
    if (!value.IsScalar())
        return std::nullopt;
    // The conversion throws when the scalar's text does not fit T, such as "two" for a number; the
    // caller then reports the field by its own rule.
    try {
        return value.as<T>();
    } catch (const YAML::Exception&) {
        return std::nullopt;
    }
}

// The entry's tone, or nothing with the error naming the first field that is missing or out of range.
std::optional<Tone> ReadTone(const YAML::Node& entry, std::string& error)
{
    if (!entry.IsMap()) {
        error = "not a map";
        return std::nullopt;
    }
    Tone tone;
    const std::optional<std::string> file = Field<std::string>(entry, "File");
    // Normalizing folds inner ".." parts, so only a leading one can still point outside:
    // "a/../b.wav" becomes "b.wav" and passes, "a/../../b.wav" becomes "../b.wav" and is refused.
    // The empty check must come first, because begin() of an empty path has no element to read.
    const std::filesystem::path path = file ? std::filesystem::path(*file).lexically_normal() : std::filesystem::path();
    if (path.empty() || path.is_absolute() || *path.begin() == "..") {
        error = "\"File\" must be a path below the output directory";
        return std::nullopt;
    }
    tone.File = path;
    const auto frequency = Field<double>(entry, "Frequency");
    const auto seconds = Field<double>(entry, "Seconds");
    const auto rate = Field<uint32_t>(entry, "Rate");
    const auto channels = Field<uint32_t>(entry, "Channels");
    const auto format = Field<std::string>(entry, "Format");
    // Written as !(x > 0.0) so that NaN fails too, which x <= 0.0 would let through. Each later
    // branch runs only when the earlier fields hold valid values, so the size check can
    // dereference them. An hour of 48000 Hz stereo takes 3600 * 48000 * 2 * 2 = 691200000 bytes
    // and passes; with four channels it is 1382400000 and fails.
    if (!frequency || !(*frequency > 0.0)) {
        error = "\"Frequency\" must be a number above 0";
    } else if (!seconds || !(*seconds > 0.0) || *seconds > 3600.0) {
        error = "\"Seconds\" must be a number above 0 and at most 3600";
    } else if (!rate || *rate < 8000 || *rate > 192000) {
        error = "\"Rate\" must be a whole number from 8000 to 192000";
    } else if (!channels || *channels < 1 || *channels > 8) {
        error = "\"Channels\" must be a whole number from 1 to 8";
    } else if (!format || (*format != "wav16" && *format != "ogg")) {
        error = "\"Format\" must be wav16 or ogg";
    } else if (const double bytes = std::round(*seconds * *rate) * *channels * 2.0; bytes >= double(MaxToneBytes)) {
        error = fmt::format("\"Seconds\" x \"Rate\" x \"Channels\" x 2 bytes is {:.0f} bytes of samples, above the "
                            "1 GiB a tone may take", bytes);
    } else {
        tone.Frequency = *frequency;
        tone.Seconds = *seconds;
        tone.Rate = *rate;
        tone.Channels = *channels;
        tone.Format = *format == "wav16" ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        return tone;
    }
    return std::nullopt;
}

bool WriteTone(const Tone& tone, const std::filesystem::path& path, std::string& error)
{
    SF_INFO info{};
    info.samplerate = int(tone.Rate);
    info.channels = int(tone.Channels);
    info.format = tone.Format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // There is no handle to ask after a failed open, so the null argument fetches the error of
        // the open itself.
        error = sf_strerror(nullptr);
        return false;
    }
    // Written in blocks, so a long tone never sits in memory whole.
    const uint64_t frames = uint64_t(std::llround(tone.Seconds * tone.Rate));
    // Samples are interleaved: frame i occupies Channels neighbouring floats from i * Channels on.
    std::vector<float> block(BlockFrames * tone.Channels);
    bool complete = true;
    for (uint64_t start = 0; start < frames && complete; start += BlockFrames) {
        // The last block may be short: 44100 frames make ten blocks of 4096 and one of 3140.
        const uint64_t count = std::min<uint64_t>(BlockFrames, frames - start);
        for (uint64_t i = 0; i < count; i++) {
            // The phase comes from the frame's index in the whole tone, not in the block, so the
            // sine runs on without a jump where two blocks meet.
            const double phase = 2.0 * std::numbers::pi * tone.Frequency * double(start + i) / double(tone.Rate);
            const float value = float(0.5 * std::sin(phase));
            for (uint32_t channel = 0; channel < tone.Channels; channel++)
                block[i * tone.Channels + channel] = value;
        }
        complete = sf_writef_float(file, block.data(), sf_count_t(count)) == sf_count_t(count);
    }
    // Closed even after a short write, so the handle is released; a nonzero result also counts as
    // failure.
    const int closed = sf_close(file);
    if (!complete || closed != 0) {
        error = "the samples could not be written";
        return false;
    }
    return true;
}

} // namespace

namespace {

// The tones of the list's text, or nothing with the error naming the entry.
std::optional<std::vector<Tone>> ReadTones(const std::string& text, const std::string& name, std::string& error)
{
    return ReadDescriptionList<Tone>(text, name, "tones", ReadTone, error);
}

} // namespace

bool CheckToneDescription(const std::string& text, const std::string& name, std::string& error)
{
    return ReadTones(text, name, error).has_value();
}

bool WriteToneFiles(const std::filesystem::path& description, const std::filesystem::path& directory, std::ostream& out,
                    std::string& error)
{
    const std::optional<std::string> text = ReadNonEmptyFile(description);
    if (!text) {
        error = fmt::format("'{}' cannot be read", description.string());
        return false;
    }
    // The whole list is read before the first file is written, so a bad entry anywhere in it
    // leaves the output directory untouched.
    const std::optional<std::vector<Tone>> tones = ReadTones(*text, description.string(), error);
    if (!tones)
        return false;
    for (const Tone& entry : *tones) {
        const Tone* tone = &entry;
        std::string what;
        const std::filesystem::path path = directory / tone->File;
        // A directory that cannot be made needs no message here, since opening the file in it then
        // fails and WriteTone reports that.
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (!WriteTone(*tone, path, what)) {
            error = fmt::format("'{}' could not be written: {}", path.string(), what);
            return false;
        }
        out << fmt::format("tvpack: wrote '{}' ({} Hz, {} s, {} Hz rate, {} channels)\n", path.string(), tone->Frequency,
                           tone->Seconds, tone->Rate, tone->Channels);
    }
    return true;
}

} // namespace Tovin
