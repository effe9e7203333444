#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Renderer/SceneRenderer/Frustum.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TV_DRAW_LISTS_SSE2 1
#endif

namespace Tovin {

// An instance's world matrix as its first three rows; the fourth is (0, 0, 0, 1).
struct InstanceTransform {
    glm::vec4 Rows[3] = {};

    // Inline: every submission writes one. The transpose only moves the matrix's bits.
    static InstanceTransform FromMatrix(const glm::mat4& m)
    {
        InstanceTransform result;
#if TV_PACKED_PLANES_SSE
        __m128 c0 = _mm_loadu_ps(&m[0][0]), c1 = _mm_loadu_ps(&m[1][0]), c2 = _mm_loadu_ps(&m[2][0]), c3 = _mm_loadu_ps(&m[3][0]);
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        _mm_storeu_ps(&result.Rows[0].x, c0);
        _mm_storeu_ps(&result.Rows[1].x, c1);
        _mm_storeu_ps(&result.Rows[2].x, c2);
#else
        for (int r = 0; r < 3; r++)
            result.Rows[r] = {m[0][r], m[1][r], m[2][r], m[3][r]};
#endif
        return result;
    }
    // Bit for bit, in three wide compares where the machine has them.
    bool SameBits(const InstanceTransform& other) const
    {
#if TV_DRAW_LISTS_SSE2
        const __m128i r0 = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&Rows[0])),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(&other.Rows[0])));
        const __m128i r1 = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&Rows[1])),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(&other.Rows[1])));
        const __m128i r2 = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&Rows[2])),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(&other.Rows[2])));
        return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(r0, r1), r2)) == 0xFFFF;
#else
        return std::memcmp(Rows, other.Rows, sizeof(Rows)) == 0;
#endif
    }
};
static_assert(sizeof(InstanceTransform) == 48);

// The shadow lists a caster's sphere reaches: bit c for cascade c, bit s for spot candidate s.
struct ShadowMasks {
    uint32_t Cascades = 0;
    uint32_t Spots = 0;

    bool operator==(const ShadowMasks& other) const = default;
};

// What culling decides for one instance: whether the camera sees it and the shadow lists it reaches.
struct CullAnswer {
    bool Visible = true;
    ShadowMasks Masks;

    // The answer in a byte, for reading many of them: bit 0 visible, bits 1-4 the first four cascades, bit 5
    // set when the answer holds more (spot lists or further cascades) and must be read whole.
    static constexpr uint8_t CodeVisible = 1, CodeMore = 32;
    static constexpr uint32_t CodeCascadeShift = 1, CodeCascades = 0xF;
    uint8_t Code() const
    {
        const bool more = Masks.Spots != 0 || (Masks.Cascades & ~CodeCascades) != 0;
        return uint8_t((Visible ? CodeVisible : 0) | ((Masks.Cascades & CodeCascades) << CodeCascadeShift) | (more ? CodeMore : 0));
    }
};

// A frame's instance rows in submission order: the buffer the upload copies to the GPU. Each slot also keeps
// what culling decided for the static submission that filled it: that submission's box and shadow flag as
// numbered inputs (StaticCullCache::InputsOf), its answer and the answer's code. Emptying the buffer keeps
// all of it. The buffers go round between the main thread and the upload, so a frame that fills this one
// again finds, in each slot, the row and answer of the frame that filled it last: a static submission whose
// row and inputs are those takes the slot as it is and writes nothing. The answers hold for the culling
// volumes of KeptGeneration() (StaticCullCache numbers them). One thread at a time.
class InstanceRows {
public:
    static constexpr uint32_t NoInputs = ~0u; // a slot no kept answer stands for

    InstanceRows() = default;
    InstanceRows(InstanceRows&& other) noexcept { *this = std::move(other); }
    // The buffer moved from is left as a new one.
    InstanceRows& operator=(InstanceRows&& other) noexcept
    {
        m_Rows = std::exchange(other.m_Rows, {});
        m_Inputs = std::exchange(other.m_Inputs, {});
        m_Answers = std::exchange(other.m_Answers, {});
        m_Codes = std::exchange(other.m_Codes, {});
        m_Size = std::exchange(other.m_Size, 0);
        m_Kept = std::exchange(other.m_Kept, 0);
        m_Generation = std::exchange(other.m_Generation, 0);
        return *this;
    }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    const InstanceTransform* data() const { return m_Rows.data(); }
    const InstanceTransform* begin() const { return m_Rows.data(); }
    const InstanceTransform* end() const { return m_Rows.data() + m_Size; }
    const InstanceTransform& operator[](size_t slot) const { return m_Rows[slot]; }

    // A row no kept answer stands for (a dynamic mesh's, a collider's, a lone static instance's).
    void push_back(const InstanceTransform& row) { Place(row, NoInputs, CullAnswer{}); }
    // Empties the buffer; what its slots hold stays for the next frame that fills it.
    void clear() { m_Size = 0; }
    // Drops the rows from count on; it only shrinks.
    void resize(size_t count) { m_Size = std::min(m_Size, count); }

    // The next slot, taken as it is, when a static submission of this row and these inputs filled it last:
    // its kept answer. Else null, taking nothing.
    const CullAnswer* TakeKept(const InstanceTransform& row, uint32_t inputs)
    {
        const size_t slot = m_Size;
        if (slot >= m_Kept || m_Inputs[slot] != inputs)
            return nullptr;
        // The rows a few slots on are fetched while this one is compared: a frame's submissions read the
        // slots in order, faster than the memory brings them unasked.
        __builtin_prefetch(m_Rows.data() + slot + PrefetchSlots);
        if (!m_Rows[slot].SameBits(row))
            return nullptr;
        m_Size++;
        return &m_Answers[slot];
    }
    // The next slot, filled with the row and what culling decided for it (inputs NoInputs: nothing to keep).
    const CullAnswer& Place(const InstanceTransform& row, uint32_t inputs, const CullAnswer& answer)
    {
        if (m_Size == m_Rows.size()) [[unlikely]]
            Grow();
        const size_t slot = m_Size++;
        m_Rows[slot] = row;
        m_Inputs[slot] = inputs;
        m_Answers[slot] = answer;
        m_Codes[slot] = answer.Code();
        m_Kept = std::max(m_Kept, m_Size);
        return m_Answers[slot];
    }

    // The answers of the slots from first on, and their codes (CullAnswer::Code), side by side.
    std::span<const CullAnswer> AnswersAt(size_t first, size_t count) const { return {m_Answers.data() + first, count}; }
    std::span<const uint8_t> CodesAt(size_t first, size_t count) const { return {m_Codes.data() + first, count}; }

    // The culling volumes the kept answers hold for, as StaticCullCache numbers them; ForgetKept makes every
    // slot one no kept answer stands for, and the buffer's answers hold for the generation it is given.
    uint64_t KeptGeneration() const { return m_Generation; }
    void ForgetKept(uint64_t generation);

private:
    static constexpr size_t PrefetchSlots = 16;
    void Grow();

    // All of one length. Slots from m_Kept on were not filled since the buffer last forgot (those before it that
    // were are marked NoInputs then); m_Size <= m_Kept.
    std::vector<InstanceTransform> m_Rows;
    std::vector<uint32_t> m_Inputs;
    std::vector<CullAnswer> m_Answers;
    std::vector<uint8_t> m_Codes;
    size_t m_Size = 0;
    size_t m_Kept = 0;
    uint64_t m_Generation = 0;
};

} // namespace Tovin
