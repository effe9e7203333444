/*
 * Decodes whole wave assets into memory at the graph rate and feeds them piecewise to the wave
 * players. Loading runs in stages (decode, bring to stereo, resample), and an asset gets a map
 * entry only when every stage succeeds. The refill looks a player's wave up in that map and copies
 * frames into the player's ring, then notes in the entry's cursor how far it read. Loading and
 * clearing change the map without a lock, so neither may overlap with a refill.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include <samplerate.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Audio/Graph/Decoder.h"
#include "Tovin/Audio/SoundGraphSource.h"
#include "Tovin/Core/Log.h"
#include "Tovin/SoundGraph/Nodes/WaveSource.h"

namespace Tovin {

namespace {
// Interleaved stereo: mono widened, beyond two channels the first two kept.
std::vector<float> ToStereo(const std::vector<float>& samples, uint32_t channels)
{
    if (channels == 2)
        return samples;
    // The division drops an incomplete last frame; channels must be at least 1.
    const size_t frames = samples.size() / channels;
    std::vector<float> stereo(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // With 6 channels, output frame 2 takes samples 12 and 13; with 1 channel it takes sample
        // 2 twice.
        stereo[2 * i] = samples[i * channels];
        stereo[2 * i + 1] = samples[i * channels + (channels == 1 ? 0 : 1)];
    }
    return stereo;
}

// Graphs run at 48,000 frames per second; a wave stored at another rate is converted once.
bool ToGraphRate(std::vector<float>& stereo, uint32_t rate, std::string& error)
{
    if (rate == SoundGraphSource::WaveRateHz || stereo.empty())
        return true;
    const double ratio = double(SoundGraphSource::WaveRateHz) / double(rate);
    const size_t frames = stereo.size() / 2;
    // The 16 extra frames leave room for rounding. 24,000 frames at 24,000 Hz have a ratio of 2,
    // so the buffer holds 48,016 frames, or 96,032 floats.
    std::vector<float> converted((size_t(double(frames) * ratio) + 16) * 2);
    SRC_DATA data{};
    data.data_in = stereo.data();
    data.input_frames = long(frames);
    data.data_out = converted.data();
    data.output_frames = long(converted.size() / 2);
    data.src_ratio = ratio;
    // The lengths in data count frames, not floats. On failure stereo keeps its unconverted
    // content.
    if (const int failure = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 2)) {
        error = src_strerror(failure);
        return false;
    }
    // Cuts the spare room off, because the caller derives the wave's frame count from this size.
    converted.resize(size_t(data.output_frames_gen) * 2);
    stereo = std::move(converted);
    return true;
}
} // namespace

bool SoundGraphSource::InitializeWaveSources(const std::vector<AssetHandle>& waves)
{
    bool all = true;
    // The call stands before the && so that a failed wave does not keep the later ones from
    // loading.
    for (AssetHandle handle : waves)
        all = InitializeWaveSource(handle) && all;
    return all;
}

bool SoundGraphSource::InitializeWaveSource(AssetHandle handle)
{
    if (!AssetManager::IsAssetHandleValid(handle)) {
        TV_CORE_ERROR_TAG("Audio", "Sound graph wave asset {} is not available; its wave players stay silent", uint64_t(handle));
        return false;
    }
    // A handle already in the map keeps its samples and cursor, is not decoded again, and gives
    // false.
    if (m_WaveSources.contains(handle))
        return false;
    Audio::Graph::Engine* engine = MiniAudio::GetEngine().Get();
    const std::string name = std::to_string(uint64_t(handle));
    Audio::Graph::Decoder decoder;
    std::vector<float> samples;
    // Preset for the one failure that writes no text of its own: without an engine the condition
    // below stops before the decoder is opened.
    std::string error = "no audio engine";
    if (!engine || !decoder.Open(*engine, name, error) || !decoder.DecodeAll(samples, error) ||
        !ToGraphRate(samples = ToStereo(samples, decoder.GetChannels()), decoder.GetSampleRate(), error)) {
        TV_CORE_ERROR_TAG("Audio", "Sound graph wave asset {} cannot be decoded ({}); its wave players stay silent",
                          uint64_t(handle), error);
        return false;
    }
    // The entry is built in place by operator[], since its atomic cursor makes it impossible to
    // copy or move.
    WaveSourceEntry& entry = m_WaveSources[handle];
    entry.Channels = decoder.GetChannels();
    // The count is read before the move empties samples.
    entry.TotalFrames = samples.size() / 2;
    entry.Samples = std::move(samples);
    return true;
}

void SoundGraphSource::UninitializeWaveSources()
{
    m_WaveSources.clear();
}

bool SoundGraphSource::AreAllWaveSourcesAtEnd() const
{
    // The cursor tells what was copied into a ring, not what was heard, so this can be true while
    // a ring still holds frames. It is also true when no wave is loaded.
    return std::all_of(m_WaveSources.begin(), m_WaveSources.end(),
                       [](const auto& entry) { return entry.second.Cursor.load() == entry.second.TotalFrames; });
}

bool SoundGraphSource::RefillWaveSourceBuffer(Audio::WaveSource* source, void* userData, uint32_t frames)
{
    if (source->WaveHandle == 0)
        return false;
    // userData has to point to the map itself, not to the SoundGraphSource.
    auto& sources = *static_cast<std::unordered_map<AssetHandle, WaveSourceEntry>*>(userData);
    const auto found = sources.find(source->WaveHandle);
    if (found == sources.end())
        return false;
    WaveSourceEntry& entry = found->second;
    const int64_t total = int64_t(entry.TotalFrames);
    source->TotalFrames = total;
    // Available counts floats, two per frame. For 480 requested frames and Available 200, 100
    // frames are buffered and 380 are needed.
    const int64_t need = int64_t(std::min<uint32_t>(frames, MaxPieceFrames)) - source->Available / 2;
    if (need <= 0)
        return true;

    // To the end of the data, then again from the start frame, each straight into the ring.
    const auto append = [source](const float* data, int64_t count) {
        const int32_t samples = int32_t(count * 2);
        const int32_t write = source->WritePosition;
        const int32_t untilEnd = Audio::WaveSource::RingSamples - write;
        // A piece that ends exactly at the ring's end takes the else branch: its second copy is
        // empty and WritePosition becomes 0, so the position never rests at RingSamples. With 100
        // floats left and 300 to write, 200 go to the front and WritePosition is 200.
        if (samples < untilEnd) {
            std::memcpy(source->Samples.data() + write, data, size_t(samples) * sizeof(float));
            source->WritePosition = write + samples;
        } else {
            std::memcpy(source->Samples.data() + write, data, size_t(untilEnd) * sizeof(float));
            std::memcpy(source->Samples.data(), data + untilEnd, size_t(samples - untilEnd) * sizeof(float));
            source->WritePosition = samples - untilEnd;
        }
    };
    // Frames waiting in the ring were read earlier, so reading resumes behind them; the clamp
    // keeps the copy inside the data.
    const int64_t from = std::clamp<int64_t>(source->ReadFrame + source->Available / 2, 0, total);
    const int64_t first = std::min(need, total - from);
    append(entry.Samples.data() + from * 2, first);
    int64_t read = first;
    uint64_t cursor = uint64_t(from + first);
    // With 1,000 total frames, ReadFrame 900, an empty ring, StartFrame 0 and 400 needed, the
    // first copy takes 100 frames, this one 300, and the cursor becomes 300. It wraps only once,
    // so a very short wave can deliver fewer frames than needed.
    if (read < need) {
        const int64_t start = std::clamp<int64_t>(source->StartFrame, 0, total);
        const int64_t second = std::min(need - read, total - start);
        append(entry.Samples.data() + start * 2, second);
        read += second;
        cursor = uint64_t(start + second);
    }
    entry.Cursor.store(cursor);
    // Adds what was really copied, which may be less than need.
    source->Available += int32_t(read * 2);
    return true;
}

} // namespace Tovin
