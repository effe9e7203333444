/*
 * Designs Butterworth filters as a cascade of first- and second-order sections and runs
 * interleaved audio through them. MakeDesign is a pure function from tuning to coefficients, while
 * Configure stores its result along with the channel count, which must be set before Process has
 * channels to work on. Process either copies the input or picks a RunCascade instance, which
 * carries m_State from one block to the next.
 */
#include "Tovin/Audio/Graph/ButterworthFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Tovin/Audio/Graph/GraphTypes.h"

namespace Tovin::Audio::Graph {

void ButterworthFilter::Configure(Kind kind, uint32_t channels, uint32_t sampleRate, double cutoff, uint32_t order)
{
    // The count indexes m_State and the local state in RunCascade, so it must not exceed their
    // MaxChannels.
    m_Channels = std::min(channels, MaxChannels);
    m_Design = MakeDesign(kind, sampleRate, cutoff, order);
}

ButterworthFilter::Design ButterworthFilter::MakeDesign(Kind kind, uint32_t sampleRate, double cutoff, uint32_t order)
{
    Design design;
    order = std::clamp<uint32_t>(order, 1, MaxOrder);
    const bool firstOrder = (order % 2) != 0;
    // Rounds up: order 4 gives 2 second-order sections, order 5 gives 3, the first of them
    // first-order.
    design.SectionCount = (order + 1) / 2;
    // At 48000 Hz a low-pass becomes the identity from 23520 Hz upwards. The rate is tested for
    // zero here because it is a divisor below.
    design.Identity = sampleRate == 0 || !std::isfinite(cutoff) ||
                      (kind == Kind::LowPass ? cutoff >= 0.49 * sampleRate : cutoff <= 1.0);
    if (design.Identity)
        return design;
    const double w0 = 2.0 * std::numbers::pi * cutoff / sampleRate;
    const double cosW = std::cos(w0);
    const double sinW = std::sin(w0);
    uint32_t s = 0;
    if (firstOrder) {
        // Bilinear transform with the cutoff prewarped by the tangent. A cutoff at a quarter of
        // the rate gives w0 = pi/2 and k = 1, so the low-pass has B0 = B1 = 0.5 and A1 = 0, and
        // the high-pass has B0 = 0.5 and B1 = -0.5.
        const double k = std::tan(w0 / 2.0);
        const double a1 = (k - 1.0) / (k + 1.0);
        Section& first = design.Sections[s++];
        if (kind == Kind::LowPass) {
            first.B0 = float(k / (1.0 + k));
            first.B1 = first.B0;
        } else {
            first.B0 = float(1.0 / (1.0 + k));
            first.B1 = -first.B0;
        }
        first.B2 = 0;
        first.A1 = float(a1);
        first.A2 = 0;
    }
    // Pole pairs of the analog prototype, each a second-order section of quality 1 / (2 cos angle).
    for (uint32_t pair = 0; s < design.SectionCount; ++s, ++pair) {
        // Order 4 gives the angles pi/8 and 3pi/8, hence q of about 0.54 and 1.31; order 3 gives
        // the single angle pi/3, hence q = 1 beside the first-order section.
        const double angle = firstOrder ? std::numbers::pi * (pair + 1) / order
                                        : std::numbers::pi * (2.0 * pair + 1.0) / (2.0 * order);
        const double q = 1.0 / (2.0 * std::cos(angle));
        const double alpha = sinW / (2.0 * q);
        // Every coefficient is divided by a0, so the recursion in RunCascade needs no factor for
        // y.
        const double a0 = 1.0 + alpha;
        Section& section = design.Sections[s];
        if (kind == Kind::LowPass) {
            section.B0 = float((1.0 - cosW) / 2.0 / a0);
            section.B1 = float((1.0 - cosW) / a0);
        } else {
            section.B0 = float((1.0 + cosW) / 2.0 / a0);
            section.B1 = float(-(1.0 + cosW) / a0);
        }
        section.B2 = section.B0;
        section.A1 = float(-2.0 * cosW / a0);
        section.A2 = float((1.0 - alpha) / a0);
    }
    return design;
}

namespace {
// Frame by frame through every section, the state held in locals (transposed direct form II).
// Sections and Channels 0: taken from the arguments; fixed counts let the compiler keep the state in registers.
template <uint32_t Sections, uint32_t Channels>
void RunCascade(const ButterworthFilter::Section* design, float (*state)[ButterworthFilter::MaxChannels][2],
                uint32_t sectionCount, uint32_t channelCount, float* out, const float* in, uint32_t frames)
{
    const uint32_t count = Sections ? Sections : sectionCount;
    const uint32_t channels = Channels ? Channels : channelCount;
    ButterworthFilter::Section k[ButterworthFilter::MaxSections];
    float z[ButterworthFilter::MaxSections][ButterworthFilter::MaxChannels][2];
    for (uint32_t s = 0; s < count; ++s) {
        k[s] = design[s];
        for (uint32_t c = 0; c < channels; ++c) {
            z[s][c][0] = state[s][c][0];
            z[s][c][1] = state[s][c][1];
        }
    }
    for (uint32_t f = 0; f < frames; ++f) {
        for (uint32_t c = 0; c < channels; ++c) {
            // The sample is read before the same index of out is written, which is what makes
            // in-place processing work.
            float x = in[size_t(f) * channels + c];
            for (uint32_t s = 0; s < count; ++s) {
                const float y = k[s].B0 * x + z[s][c][0];
                // Uses the old second state value, so it must run before the next line replaces
                // that value.
                z[s][c][0] = k[s].B1 * x - k[s].A1 * y + z[s][c][1];
                z[s][c][1] = k[s].B2 * x - k[s].A2 * y;
                x = y;
            }
            out[size_t(f) * channels + c] = x;
        }
    }
    // Written back so that the next block continues from this one's history.
    for (uint32_t s = 0; s < count; ++s)
        for (uint32_t c = 0; c < channels; ++c) {
            state[s][c][0] = z[s][c][0];
            state[s][c][1] = z[s][c][1];
        }
}
} // namespace

void ButterworthFilter::Process(float* out, const float* in, uint32_t frames)
{
    if (m_Design.Identity) {
        CopyFrames(out, in, frames, m_Channels);
        return;
    }
    // Four sections mean order 7 or 8. Stereo gets both loop counts fixed, other channel counts
    // just the section count, and shorter cascades run with both counts taken at run time.
    if (m_Design.SectionCount == 4 && m_Channels == 2)
        RunCascade<4, 2>(m_Design.Sections, m_State, 4, 2, out, in, frames);
    else if (m_Design.SectionCount == 4)
        RunCascade<4, 0>(m_Design.Sections, m_State, 4, m_Channels, out, in, frames);
    else
        RunCascade<0, 0>(m_Design.Sections, m_State, m_Design.SectionCount, m_Channels, out, in, frames);
}

} // namespace Tovin::Audio::Graph
