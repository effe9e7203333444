#pragma once

#include <cstdint>

#include "Tovin/Audio/DSP/InlineVector.h"

namespace JPL {

// The gains of one source layout on one target layout: [source channel][target channel], row by row in
// one block. Up to 16 gains (stereo onto 8 channels, 4 onto 4) sit inline, beside the entry that owns them.
class PanningGains {
public:
    // Every gain 0 after a change of shape; kept otherwise.
    void Resize(uint32_t rows, uint32_t columns)
    {
        if (rows == m_Rows && columns == m_Columns)
            return;
        m_Rows = rows;
        m_Columns = columns;
        m_Gains.Resize(size_t(rows) * columns, 0.0f);
    }

    uint32_t Rows() const { return m_Rows; }
    uint32_t Columns() const { return m_Columns; }
    bool Empty() const { return m_Rows == 0; }
    float* Row(uint32_t row) { return m_Gains.data() + size_t(row) * m_Columns; }
    const float* Row(uint32_t row) const { return m_Gains.data() + size_t(row) * m_Columns; }

private:
    Tovin::Audio::DSP::InlineVector<float, 16> m_Gains;
    uint32_t m_Rows = 0;
    uint32_t m_Columns = 0;
};

} // namespace JPL
