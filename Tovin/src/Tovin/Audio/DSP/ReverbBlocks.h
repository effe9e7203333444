#pragma once

#include <cstdint>
#include <cstring>

namespace Tovin::Audio::DSP::ReverbBlocks {

// Flushes a value whose exponent bits are all zero (a denormal) to 0.
inline float Undenormalise(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7f800000u) == 0 ? 0.0f : value;
}

// A delay line owned by the reverb, with the position of the block on it.
class DelayLine {
public:
    void SetBuffer(float* buffer, int32_t size)
    {
        m_Buffer = buffer;
        m_BufferSize = size;
    }
    // Nothing when the size is 0 or less.
    void Mute()
    {
        if (m_BufferSize > 0)
            std::memset(m_Buffer, 0, size_t(m_BufferSize) * sizeof(float));
    }
    void SetFeedback(float value) { m_Feedback = value; }
    float GetFeedback() const { return m_Feedback; }
    int32_t GetBufferSize() const { return m_BufferSize; }

protected:
    void Advance()
    {
        if (++m_BufferIndex >= m_BufferSize)
            m_BufferIndex = 0;
    }

    float m_Feedback = 0.0f;
    float* m_Buffer = nullptr;
    int32_t m_BufferSize = 0;
    int32_t m_BufferIndex = 0;
};

// A feedback comb filter with a one-pole low-pass in the loop.
class CombFilter : public DelayLine {
public:
    void SetDamp(float value)
    {
        m_Damp1 = value;
        m_Damp2 = 1.0f - value;
    }
    void ClearStore() { m_FilterStore = 0.0f; }
    float GetDamp1() const { return m_Damp1; }
    float GetDamp2() const { return m_Damp2; }

    float Process(float input)
    {
        const float output = Undenormalise(m_Buffer[m_BufferIndex]);
        m_FilterStore = Undenormalise(output * m_Damp2 + m_FilterStore * m_Damp1);
        m_Buffer[m_BufferIndex] = input + m_FilterStore * m_Feedback;
        Advance();
        return output;
    }

private:
    float m_FilterStore = 0.0f;
    float m_Damp1 = 0.0f;
    float m_Damp2 = 0.0f;
};

class AllpassFilter : public DelayLine {
public:
    float Process(float input)
    {
        const float delayed = Undenormalise(m_Buffer[m_BufferIndex]);
        const float output = delayed - input;
        m_Buffer[m_BufferIndex] = input + delayed * m_Feedback;
        Advance();
        return output;
    }
};

} // namespace Tovin::Audio::DSP::ReverbBlocks
