#pragma once

#include <cstdint>

namespace Tovin::Audio::Graph {

// A Butterworth low-pass or high-pass filter of order 1..8 (a first-order section when the order is odd,
// then second-order sections), for up to 8 interleaved channels. Configure keeps the filter state, so a
// retune applies to every section without a click from cleared history. A low-pass cutoff at or above
// 0.49 x rate and a high-pass cutoff at or below 1 Hz have no finite design: the filter then passes the
// audio unchanged, bit for bit.
class ButterworthFilter {
public:
    enum class Kind { LowPass, HighPass };
    static constexpr uint32_t MaxOrder = 8;
    static constexpr uint32_t MaxChannels = 8;

    static constexpr uint32_t MaxSections = (MaxOrder + 1) / 2;

    struct Section {
        float B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
    };
    // The coefficients of one tuning; a first-order section has B2 = A2 = 0.
    struct Design {
        Section Sections[MaxSections];
        uint32_t SectionCount = 0;
        bool Identity = true;
    };
    // order is clamped to 1..8.
    static Design MakeDesign(Kind kind, uint32_t sampleRate, double cutoff, uint32_t order);

    void Configure(Kind kind, uint32_t channels, uint32_t sampleRate, double cutoff, uint32_t order);
    // Keeps the filter state.
    void SetDesign(const Design& design) { m_Design = design; }
    const Design& GetDesign() const { return m_Design; }
    // In place is allowed.
    void Process(float* out, const float* in, uint32_t frames);
    bool IsIdentity() const { return m_Design.Identity; }

private:
    Design m_Design;
    float m_State[MaxSections][MaxChannels][2] = {};
    uint32_t m_Channels = 0;
};

} // namespace Tovin::Audio::Graph
