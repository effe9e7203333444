#include "Tovin/Audio/Graph/ButterworthFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Tovin/Audio/Graph/GraphTypes.h"

namespace Tovin::Audio::Graph {

void ButterworthFilter::Configure(Kind kind, uint32_t channels, uint32_t sampleRate, double cutoff, uint32_t order)
{
    m_Channels = std::min(channels, MaxChannels);
    m_Design = MakeDesign(kind, sampleRate, cutoff, order);
}

ButterworthFilter::Design ButterworthFilter::MakeDesign(Kind kind, uint32_t sampleRate, double cutoff, uint32_t order)
{
    Design design;
    order = std::clamp<uint32_t>(order, 1, MaxOrder);
    const bool firstOrder = (order % 2) != 0;
    design.SectionCount = (order + 1) / 2;
    design.Identity = sampleRate == 0 || !std::isfinite(cutoff) ||
                      (kind == Kind::LowPass ? cutoff >= 0.49 * sampleRate : cutoff <= 1.0);
    if (design.Identity)
        return design;
    const double w0 = 2.0 * std::numbers::pi * cutoff / sampleRate;
    const double cosW = std::cos(w0);
    const double sinW = std::sin(w0);
    uint32_t s = 0;
    if (firstOrder) {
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
        const double angle = firstOrder ? std::numbers::pi * (pair + 1) / order
                                        : std::numbers::pi * (2.0 * pair + 1.0) / (2.0 * order);
        const double q = 1.0 / (2.0 * std::cos(angle));
        const double alpha = sinW / (2.0 * q);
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

void ButterworthFilter::Process(float* out, const float* in, uint32_t frames)
{
    if (m_Design.Identity) {
        CopyFrames(out, in, frames, m_Channels);
        return;
    }
    const uint32_t channels = m_Channels;
    const float* source = in;
    for (uint32_t s = 0; s < m_Design.SectionCount; ++s) {
        const Section c = m_Design.Sections[s];
        for (uint32_t ch = 0; ch < channels; ++ch) {
            // Transposed direct form II.
            float z1 = m_State[s][ch][0];
            float z2 = m_State[s][ch][1];
            const float* x = source + ch;
            float* y = out + ch;
            for (uint32_t f = 0; f < frames; ++f) {
                const float input = x[size_t(f) * channels];
                const float output = c.B0 * input + z1;
                z1 = c.B1 * input - c.A1 * output + z2;
                z2 = c.B2 * input - c.A2 * output;
                y[size_t(f) * channels] = output;
            }
            m_State[s][ch][0] = z1;
            m_State[s][ch][1] = z2;
        }
        source = out;
    }
}

} // namespace Tovin::Audio::Graph
