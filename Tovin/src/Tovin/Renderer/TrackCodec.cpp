/*
 * Compresses sampled transform tracks into one 16-byte aligned buffer and plays them back from it.
 * CompressTransformTracks validates the input, has EncodePayload write a rotation, a translation
 * and a scale channel per track, and puts a hashed header in front. On the way back, Initialize
 * checks the buffer and indexes its channels, Seek picks two samples and a blend weight, and
 * DecompressTrack blends them for a TrackWriter. The context points into the compressed buffer,
 * which must outlive it. WriteChannel and Initialize describe the same byte layout and have to
 * change together.
 */
#include "Tovin/Renderer/TrackCodec.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {

// Channel kinds as stored in the buffer; renumbering them makes existing clips unreadable. Default
// and constant channels both carry their value, so the reader treats them alike.
constexpr uint32_t KindDefault = 0;
constexpr uint32_t KindConstant = 1;
constexpr uint32_t KindQuantised = 2;
constexpr uint32_t KindRaw = 3;
constexpr char Magic[4] = {'T', 'V', 'T', 'C'};
// Version of the payload layout, which must match exactly on reading; the header's
// AlgorithmVersion is separate and accepted as a range.
constexpr uint32_t CodecVersion = 1;
constexpr uint32_t HeaderSize = sizeof(CompressedTracks);
// Magic, version, track count, sample count and sample rate, four bytes each.
constexpr uint32_t PayloadHeaderSize = 20;
constexpr uint32_t ChannelsPerTrack = 3;

// Sum of the rounded sizes of live blocks; atomic so that several threads can allocate and free.
std::atomic<size_t> s_LiveBytes{0};

// Sizes that already fit stay as they are: 45 becomes 48 for alignment 16, and 48 stays 48.
size_t RoundUp(size_t size, size_t alignment) { return (size + alignment - 1) / alignment * alignment; }

// FNV-1a; the unsigned product wraps on purpose. The result is stored in clips, so a change here
// invalidates them.
uint32_t Fnv1a32(const uint8_t* data, size_t size)
{
    uint32_t hash = 0x811C9DC5u;
    for (size_t i = 0; i < size; i++) {
        hash ^= data[i];
        hash *= 0x01000193u;
    }
    return hash;
}

enum class ChannelType { Rotation, Translation, Scale };

uint32_t ValueComponents(ChannelType type) { return type == ChannelType::Rotation ? 4 : 3; }

glm::vec4 QuatToVec(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
// The glm constructor takes w first while the vectors here keep it last, so conversions should go
// through this pair.
glm::quat VecToQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }

// Unit length, w >= 0; a zero quaternion is the identity.
glm::vec4 CanonicalRotation(const glm::quat& rotation)
{
    glm::vec4 v = QuatToVec(rotation);
    const float length = glm::length(v);
    // Written as a negation so that a NaN length also ends up as the identity.
    if (!(length > 0.0f))
        return {0.0f, 0.0f, 0.0f, 1.0f};
    v /= length;
    // q and -q are the same rotation. Fixing the sign of w lets RebuildRotation recover it from x,
    // y and z alone.
    return v.w < 0.0f ? -v : v;
}

// w from the stored x, y, z; the caller normalises.
glm::vec4 RebuildRotation(float x, float y, float z)
{
    // For x = 0.6 and y = z = 0 this is 0.64, so w is 0.8. Rounding can push the squares just over
    // 1, and the root of a negative number would be NaN.
    const float ww = 1.0f - x * x - y * y - z * z;
    return {x, y, z, ww > 0.0f ? std::sqrt(ww) : 0.0f};
}

glm::vec4 NormalisedRotation(const glm::vec4& v, const glm::vec4& fallback)
{
    const float lengthSquared = glm::dot(v, v);
    return lengthSquared > 0.0f ? v * (1.0f / std::sqrt(lengthSquared)) : fallback;
}

// How far a point at the shell distance moves when `a` is used in place of `b`.
float ShellError(ChannelType type, const glm::vec4& a, const glm::vec4& b, float shell)
{
    switch (type) {
    case ChannelType::Rotation: {
        const glm::quat qa = VecToQuat(a), qb = VecToQuat(b);
        float error = 0.0f;
        // Three axis points are tried because a point lying on the axis of the rotation would not
        // move at all. The worst of them counts.
        for (int axis = 0; axis < 3; axis++) {
            glm::vec3 point(0.0f);
            point[axis] = shell;
            error = std::max(error, glm::length(qa * point - qb * point));
        }
        return error;
    }
    case ChannelType::Translation: return glm::length(glm::vec3(a) - glm::vec3(b));
    case ChannelType::Scale: {
        const glm::vec3 d = glm::abs(glm::vec3(a) - glm::vec3(b));
        return std::max({d.x, d.y, d.z}) * shell;
    }
    }
    return 0.0f;
}

bool WithinThreshold(ChannelType type, const glm::vec4& a, const glm::vec4& b, float threshold)
{
    switch (type) {
    case ChannelType::Rotation: {
        // The absolute value makes q and -q equal, and the cap keeps a dot product rounded above 1
        // from turning acos into NaN. A dot of 0.9998 is an angle of about 0.04 radians.
        const float dot = std::min(1.0f, std::abs(glm::dot(a, b)));
        return 2.0f * std::acos(dot) <= threshold;
    }
    case ChannelType::Translation: return glm::length(glm::vec3(a) - glm::vec3(b)) <= threshold;
    case ChannelType::Scale: {
        const glm::vec3 d = glm::abs(glm::vec3(a) - glm::vec3(b));
        return std::max({d.x, d.y, d.z}) <= threshold;
    }
    }
    return false;
}

// Divides by the largest 16-bit value, so 0 decodes to the minimum and 65535 to the maximum. A
// flat component has step 0 and decodes to its minimum.
float Step(float extent) { return extent / 65535.0f; }

// Encoder's view of what playback will produce. It must use the same arithmetic as SampleChannel,
// or the precision tested in WriteChannel would not hold for the reader.
glm::vec4 DecodeQuantised(ChannelType type, const float* minimum, const float* step, const uint16_t* q)
{
    const float x = minimum[0] + step[0] * float(q[0]);
    const float y = minimum[1] + step[1] * float(q[1]);
    const float z = minimum[2] + step[2] * float(q[2]);
    return type == ChannelType::Rotation ? NormalisedRotation(RebuildRotation(x, y, z), glm::vec4(0, 0, 0, 1))
                                         : glm::vec4(x, y, z, 0.0f);
}

// Appends values in the machine's byte order without aligning them; only PadTo inserts bytes,
// counted from the start of the payload.
class ByteWriter {
public:
    void U32(uint32_t value) { Append(&value, 4); }
    void F32(float value) { Append(&value, 4); }
    void U16(uint16_t value) { Append(&value, 2); }
    void Bytes(const void* data, size_t size) { Append(data, size); }
    void PadTo(size_t alignment) { m_Data.resize(RoundUp(m_Data.size(), alignment), 0); }
    void Reserve(size_t size) { m_Data.reserve(size); }
    std::vector<uint8_t> Take() { return std::move(m_Data); }

private:
    void Append(const void* data, size_t size)
    {
        const size_t at = m_Data.size();
        m_Data.resize(at + size);
        std::memcpy(m_Data.data() + at, data, size);
    }
    std::vector<uint8_t> m_Data;
};

// Takes the first form that is good enough: default, constant, quantised, then raw. For a
// translation of 100 samples these cost 16, 16, 628 and 1204 bytes, kind included.
void WriteChannel(ByteWriter& out, ChannelType type, const std::vector<glm::vec4>& values, const glm::vec4& defaultValue,
                  float threshold, float precision, float shell)
{
    const uint32_t components = ValueComponents(type);
    // Every sample is compared with one fixed reference instead of its neighbour, so a slow drift
    // cannot pass as constant.
    const auto all = [&](const glm::vec4& reference) {
        return std::all_of(values.begin(), values.end(),
                           [&](const glm::vec4& v) { return WithinThreshold(type, v, reference, threshold); });
    };
    const bool isDefault = all(defaultValue);
    if (isDefault || all(values.front())) {
        const glm::vec4& value = isDefault ? defaultValue : values.front();
        out.U32(isDefault ? KindDefault : KindConstant);
        for (uint32_t c = 0; c < components; c++)
            out.F32(value[c]);
        return;
    }

    // Only x, y and z are quantised, each over its own range; a rotation's w is rebuilt on
    // decoding.
    float minimum[3], extent[3];
    for (int c = 0; c < 3; c++) {
        float low = values.front()[c], high = low;
        for (const glm::vec4& v : values) {
            low = std::min(low, v[c]);
            high = std::max(high, v[c]);
        }
        minimum[c] = low;
        extent[c] = high - low;
    }
    const float step[3] = {Step(extent[0]), Step(extent[1]), Step(extent[2])};
    std::vector<uint16_t> quantised(values.size() * 3);
    bool fits = true;
    for (size_t k = 0; k < values.size() && fits; k++) {
        for (int c = 0; c < 3; c++) {
            // A component that never changes has extent 0 and must not be divided by. With minimum
            // -1 and extent 4, the value 1 gives 0.5, is stored as 32768 and decodes to about
            // 1.00003.
            const float unit = extent[c] > 0.0f ? (values[k][c] - minimum[c]) / extent[c] : 0.0f;
            quantised[k * 3 + c] = uint16_t(std::lround(std::clamp(unit, 0.0f, 1.0f) * 65535.0f));
        }
        // Each sample is decoded again and measured; the first one off by more than the precision
        // ends the loop and sends the whole channel to the raw form.
        const glm::vec4 decoded = DecodeQuantised(type, minimum, step, &quantised[k * 3]);
        fits = ShellError(type, decoded, values[k], shell) <= precision;
    }
    if (fits) {
        out.U32(KindQuantised);
        for (float m : minimum)
            out.F32(m);
        for (float e : extent)
            out.F32(e);
        for (uint16_t q : quantised)
            out.U16(q);
        // Six bytes per sample leave an odd count two bytes short of alignment: 5 samples take 30
        // bytes, padded to 32. Initialize computes the same size.
        out.PadTo(4);
        return;
    }
    // Raw rotations keep all four components, so nothing has to be rebuilt from them.
    out.U32(KindRaw);
    for (const glm::vec4& v : values)
        for (uint32_t c = 0; c < components; c++)
            out.F32(v[c]);
}

bool IsFinite(const TransformSample& s)
{
    const float values[] = {s.Rotation.x, s.Rotation.y, s.Rotation.z, s.Rotation.w, s.Translation.x, s.Translation.y,
                            s.Translation.z, s.Scale.x, s.Scale.y, s.Scale.z};
    return std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); });
}

// Returns the first problem found, or an empty string when the tracks can be encoded.
// EncodePayload relies on this having passed.
std::string Validate(const std::vector<TransformTrack>& tracks, const CompressionSettings& settings)
{
    if (tracks.empty())
        return "no tracks";
    // The payload stores a single sample count, so track 0 sets it for all tracks.
    const size_t samples = tracks.front().Samples.size();
    if (samples == 0)
        return "sample count is 0";
    if (!(settings.SampleRate > 0.0f) || !std::isfinite(settings.SampleRate))
        return "sample rate must be above 0";
    if (tracks.size() >= TrackCodec::NoParent || samples > 0xFFFFFFFFu)
        return "too many tracks or samples";
    for (size_t i = 0; i < tracks.size(); i++) {
        const TransformTrack& track = tracks[i];
        if (track.Samples.size() != samples)
            return "track " + std::to_string(i) + " has " + std::to_string(track.Samples.size()) + " samples, track 0 has " + std::to_string(samples);
        for (size_t k = 0; k < samples; k++)
            if (!IsFinite(track.Samples[k]))
                return "track " + std::to_string(i) + " sample " + std::to_string(k) + " is not finite";
        // Requiring a smaller index rules out cycles and lets a reader handle parents before their
        // children.
        if (track.ParentIndex != TrackCodec::NoParent && track.ParentIndex >= i)
            return "track " + std::to_string(i) + ": parent must be an earlier track";
    }
    return {};
}

std::vector<uint8_t> EncodePayload(const std::vector<TransformTrack>& tracks, const CompressionSettings& settings)
{
    const uint32_t samples = uint32_t(tracks.front().Samples.size());
    ByteWriter out;
    // Room for every channel raw, the largest a channel is written: the payload then grows without copies.
    out.Reserve(20 + tracks.size() * (8 + 3 * (4 + 16 * size_t(samples))));
    out.Bytes(Magic, 4);
    out.U32(CodecVersion);
    out.U32(uint32_t(tracks.size()));
    out.U32(samples);
    out.F32(settings.SampleRate);
    // One scratch array serves all channels in turn. Translations and scales leave w at 0.
    std::vector<glm::vec4> values(samples);
    for (const TransformTrack& track : tracks) {
        out.U32(track.ParentIndex);
        out.U32(track.OutputIndex);
        const TransformSample& defaults = track.DefaultValue;
        for (uint32_t k = 0; k < samples; k++)
            values[k] = CanonicalRotation(track.Samples[k].Rotation);
        WriteChannel(out, ChannelType::Rotation, values, CanonicalRotation(defaults.Rotation),
                     track.ConstantRotationThreshold, track.Precision, track.ShellDistance);
        for (uint32_t k = 0; k < samples; k++)
            values[k] = glm::vec4(track.Samples[k].Translation, 0.0f);
        WriteChannel(out, ChannelType::Translation, values, glm::vec4(defaults.Translation, 0.0f),
                     track.ConstantTranslationThreshold, track.Precision, track.ShellDistance);
        for (uint32_t k = 0; k < samples; k++)
            values[k] = glm::vec4(track.Samples[k].Scale, 0.0f);
        WriteChannel(out, ChannelType::Scale, values, glm::vec4(defaults.Scale, 0.0f), track.ConstantScaleThreshold,
                     track.Precision, track.ShellDistance);
    }
    return out.Take();
}

// Copies the bytes because an offset need not be aligned for T. The caller must have checked that
// the value lies inside the buffer.
template <typename T>
T Load(const uint8_t* base, uint64_t offset)
{
    T value;
    std::memcpy(&value, base + offset, sizeof(T));
    return value;
}

void LogForeignBufferOnce()
{
    static std::atomic<bool> s_Logged{false};
    // exchange returns the previous value, so a single caller logs even when several threads get
    // here together.
    if (!s_Logged.exchange(true))
        TV_CORE_ERROR_TAG("Animation", "Compressed clip was not written by this engine's track codec");
}

} // namespace

// Returns null for an acceptable header, otherwise the reason, so a non-null result means failure.
// Pointer and alignment are tested before any field is read.
const char* TrackCodec::CheckHeader(const CompressedTracks* tracks)
{
    if (!tracks)
        return "Buffer is not a valid pointer";
    if (reinterpret_cast<uintptr_t>(tracks) % 16 != 0)
        return "Invalid alignment";
    if (tracks->Tag != Tag)
        return "Invalid tag";
    if (tracks->AlgorithmType != 0)
        return "Invalid algorithm type";
    if (tracks->AlgorithmVersion < OldestAlgorithmVersion || tracks->AlgorithmVersion > AlgorithmVersion)
        return "Invalid algorithm version";
    return nullptr;
}

void* AnimationAllocator::Allocate(size_t size, size_t alignment)
{
    // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes at alignment 16
    // become 32. A request for 0 bytes still gets one block.
    const size_t rounded = RoundUp(std::max<size_t>(size, 1), alignment);
    void* pointer = std::aligned_alloc(alignment, rounded);
    if (pointer)
        s_LiveBytes += rounded;
    return pointer;
}

void AnimationAllocator::Deallocate(void* pointer, size_t size)
{
    if (!pointer)
        return;
    // Has to take off what Allocate added, so pass the size originally asked for, with blocks of
    // alignment 16 as CompressTransformTracks requests.
    s_LiveBytes -= RoundUp(std::max<size_t>(size, 1), 16);
    std::free(pointer);
}

size_t AnimationAllocator::GetLiveBytes() const { return s_LiveBytes.load(); }

AnimationAllocator& GetAnimationAllocator()
{
    static AnimationAllocator s_Allocator;
    return s_Allocator;
}

// On failure only Error is filled in. On success the block comes from GetAnimationAllocator and
// has to go back there, with TotalSize as its size.
CompressionResult CompressTransformTracks(const std::vector<TransformTrack>& tracks, const CompressionSettings& settings)
{
    CompressionResult result;
    result.Error = Validate(tracks, settings);
    if (!result.Error.empty())
        return result;

    std::fenv_t environment;
    // Saves the floating-point environment, clears its flags and stops exceptions from trapping
    // while encoding. fesetenv then restores the caller's state, so encoding leaves no flags
    // behind.
    feholdexcept(&environment);
    const std::vector<uint8_t> payload = EncodePayload(tracks, settings);
    fesetenv(&environment);

    // Initialize insists on a multiple of 16, and TotalSize has only 32 bits, hence the limit that
    // follows.
    const uint64_t total = RoundUp(HeaderSize + payload.size(), 16);
    if (total > 0xFFFFFFFFu) {
        result.Error = "compressed clip is larger than 4 GiB";
        return result;
    }
    auto* bytes = static_cast<uint8_t*>(GetAnimationAllocator().Allocate(total, 16));
    if (!bytes) {
        result.Error = "out of memory";
        return result;
    }
    // The padding after the payload is hashed too, so it needs a defined value for equal input to
    // give equal bytes.
    std::memset(bytes, 0, total);
    std::memcpy(bytes + HeaderSize, payload.data(), payload.size());
    auto* header = reinterpret_cast<CompressedTracks*>(bytes);
    header->TotalSize = uint32_t(total);
    // Must follow the payload copy. The header itself is not covered by the hash.
    header->PayloadHash = Fnv1a32(bytes + HeaderSize, total - HeaderSize);
    header->Tag = TrackCodec::Tag;
    header->AlgorithmVersion = TrackCodec::AlgorithmVersion;
    header->AlgorithmType = 0;
    header->Flags = 1;
    result.Tracks = header;
    return result;
}

bool DecompressionContext::Initialize(const CompressedTracks* tracks)
{
    // The reset comes first, so a failed call leaves an empty context on which Seek and the
    // decompress methods do nothing.
    m_Tracks = nullptr;
    m_Channels.clear();
    m_OutputIndices.clear();
    m_TrackCount = m_SampleCount = 0;
    m_Key0 = m_Key1 = 0;
    m_Alpha = 0.0f;
    if (TrackCodec::CheckHeader(tracks))
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(tracks);
    const uint64_t total = tracks->TotalSize;
    // The size test guards the read of the magic. Only a buffer with a good header but a foreign
    // payload is logged; the failures further down just return false.
    if (total < HeaderSize + PayloadHeaderSize || std::memcmp(bytes + HeaderSize, Magic, 4) != 0) {
        LogForeignBufferOnce();
        return false;
    }
    if (total % 16 != 0 || Fnv1a32(bytes + HeaderSize, total - HeaderSize) != tracks->PayloadHash ||
        Load<uint32_t>(bytes, HeaderSize + 4) != CodecVersion)
        return false;
    const uint32_t trackCount = Load<uint32_t>(bytes, HeaderSize + 8);
    const uint32_t sampleCount = Load<uint32_t>(bytes, HeaderSize + 12);
    const float rate = Load<float>(bytes, HeaderSize + 16);
    if (trackCount == 0 || sampleCount == 0 || !(rate > 0.0f) || !std::isfinite(rate))
        return false;
    // Each track needs at least its two indices and three channel kinds.
    uint64_t cursor = HeaderSize + PayloadHeaderSize;
    if (uint64_t(trackCount) * 20 > total - cursor)
        return false;

    // Parsed into locals and moved to the members at the very end, so no half-read clip becomes
    // visible.
    std::vector<Channel> channels;
    std::vector<uint32_t> outputs(trackCount);
    channels.reserve(size_t(trackCount) * ChannelsPerTrack);
    for (uint32_t track = 0; track < trackCount; track++) {
        // The cursor never passes total, because each step is checked before it is taken; the
        // unsigned subtraction therefore cannot wrap.
        if (total - cursor < 8)
            return false;
        // The parent index lies at the cursor and is skipped, as playback needs just the output
        // index after it.
        outputs[track] = Load<uint32_t>(bytes, cursor + 4);
        cursor += 8;
        for (uint32_t c = 0; c < ChannelsPerTrack; c++) {
            const uint64_t components = c == 0 ? 4 : 3;
            if (total - cursor < 4)
                return false;
            const uint32_t kind = Load<uint32_t>(bytes, cursor);
            cursor += 4;
            uint64_t size = 0;
            switch (kind) {
            case KindDefault:
            case KindConstant: size = components * 4; break;
            // Three minimums and three extents make 24 bytes, then the padded samples: 5 samples
            // give 24 + 32 = 56.
            case KindQuantised: size = 24 + RoundUp(uint64_t(sampleCount) * 6, 4); break;
            case KindRaw: size = uint64_t(sampleCount) * components * 4; break;
            default: return false;
            }
            if (size > total - cursor)
                return false;
            Channel channel;
            channel.Kind = kind;
            switch (kind) {
            case KindDefault:
            case KindConstant:
                for (uint32_t i = 0; i < components; i++)
                    channel.Value[int(i)] = Load<float>(bytes, cursor + i * 4);
                // Normalised once here, so InterpolateChannel can return the stored value as it
                // is.
                if (c == 0)
                    channel.Value = NormalisedRotation(channel.Value, glm::vec4(0, 0, 0, 1));
                break;
            case KindQuantised:
                for (int i = 0; i < 3; i++) {
                    channel.Minimum[i] = Load<float>(bytes, cursor + i * 4);
                    // The buffer holds the extent; using Step as the encoder does gives the
                    // identical factor.
                    channel.Step[i] = Step(Load<float>(bytes, cursor + 12 + i * 4));
                }
                // Points into the caller's buffer; the samples are not copied.
                channel.Data = bytes + cursor + 24;
                break;
            default: channel.Data = bytes + cursor; break;
            }
            channels.push_back(channel);
            cursor += size;
        }
    }
    m_Tracks = bytes;
    m_TrackCount = trackCount;
    m_SampleCount = sampleCount;
    m_SampleRate = rate;
    m_Channels = std::move(channels);
    m_OutputIndices = std::move(outputs);
    return true;
}

float DecompressionContext::GetDuration() const
{
    // N samples span N - 1 intervals: 31 samples at 30 per second last 1 second, and a single
    // sample lasts 0.
    return m_SampleCount > 0 ? float(m_SampleCount - 1) / m_SampleRate : 0.0f;
}

void DecompressionContext::Seek(float seconds)
{
    if (!m_Tracks)
        return;
    // clamp would let NaN through, and converting NaN to an integer is undefined, so it counts as
    // the start. Times outside the clip hold its first or last sample.
    const float time = std::isnan(seconds) ? 0.0f : std::clamp(seconds, 0.0f, GetDuration());
    const float position = time * m_SampleRate;
    const float key = std::floor(position);
    // With 31 samples at 30 per second, 0.55 s is position 16.5: keys 16 and 17, weight 0.5. At 1
    // s both keys are 30 and the weight is 0.
    m_Key0 = std::min(uint32_t(key), m_SampleCount - 1);
    m_Key1 = std::min(m_Key0 + 1, m_SampleCount - 1);
    m_Alpha = m_Key0 == m_Key1 ? 0.0f : std::clamp(position - float(m_Key0), 0.0f, 1.0f);
}

// Meant for quantised and raw channels only, since the other kinds have no sample data. A rotation
// may come back slightly off unit length; InterpolateChannel normalises it.
template <uint32_t Components>
glm::vec4 DecompressionContext::SampleChannel(const Channel& channel, uint32_t sample) const
{
    if (channel.Kind == KindQuantised) {
        uint16_t q[3];
        std::memcpy(q, channel.Data + size_t(sample) * 6, 6);
        const float x = channel.Minimum[0] + channel.Step[0] * float(q[0]);
        const float y = channel.Minimum[1] + channel.Step[1] * float(q[1]);
        const float z = channel.Minimum[2] + channel.Step[2] * float(q[2]);
        if constexpr (Components == 4)
            return RebuildRotation(x, y, z);
        else
            return glm::vec4(x, y, z, 0.0f);
    }
    glm::vec4 value(0.0f);
    // Copies three or four floats, so w stays 0 for translations and scales.
    std::memcpy(&value, channel.Data + size_t(sample) * Components * 4, Components * 4);
    return value;
}

template <uint32_t Components>
glm::vec4 DecompressionContext::InterpolateChannel(const Channel& channel) const
{
    constexpr bool rotation = Components == 4;
    if (channel.Kind == KindDefault || channel.Kind == KindConstant)
        return channel.Value;
    const glm::vec4 a = SampleChannel<Components>(channel, m_Key0);
    // Exactly on a key, or at the last sample, the second sample has no influence and is not
    // decoded.
    if (m_Alpha == 0.0f)
        return rotation ? NormalisedRotation(a, glm::vec4(0, 0, 0, 1)) : a;
    glm::vec4 b = SampleChannel<Components>(channel, m_Key1);
    // Neighbouring samples can have opposite signs because the encoder forces w to be
    // non-negative. Flipping one makes the blend take the short way round.
    if (rotation && glm::dot(a, b) < 0.0f)
        b = -b;
    // Rotations are blended linearly and then brought back to unit length, which follows the same
    // arc as slerp at a slightly uneven speed.
    const glm::vec4 blended = a + (b - a) * m_Alpha;
    if constexpr (!rotation)
        return blended;
    // Only opposite samples blend to zero; the first sample stands in for them.
    const float lengthSquared = glm::dot(blended, blended);
    if (lengthSquared > 0.0f)
        return blended * (1.0f / std::sqrt(lengthSquared));
    return NormalisedRotation(a, glm::vec4(0, 0, 0, 1));
}

void DecompressionContext::DecompressTrack(uint32_t track, TrackWriter& writer) const
{
    if (!m_Tracks || track >= m_TrackCount)
        return;
    // Each track owns three consecutive channels in the order rotation, translation, scale; track
    // 2 starts at channel 6.
    const Channel* channels = &m_Channels[size_t(track) * ChannelsPerTrack];
    const glm::vec4 rotation = InterpolateChannel<4>(channels[0]);
    const glm::vec4 translation = InterpolateChannel<3>(channels[1]);
    const glm::vec4 scale = InterpolateChannel<3>(channels[2]);
    // Results go to the stored output index, which may differ from the track's position. Without a
    // Seek after Initialize both keys are 0, so the first sample is written.
    writer.Write(m_OutputIndices[track], VecToQuat(rotation), glm::vec3(translation), glm::vec3(scale));
}

void DecompressionContext::DecompressTracks(TrackWriter& writer) const
{
    // Tracks are written in stored order, and an empty context has a track count of 0 and writes
    // nothing.
    for (uint32_t track = 0; track < m_TrackCount; track++)
        DecompressTrack(track, writer);
}

} // namespace Tovin
