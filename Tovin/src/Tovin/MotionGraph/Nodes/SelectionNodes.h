#pragma once

#include <algorithm>
#include <cstdint>

#include "Tovin/MotionGraph/Nodes/NodeBase.h"
#include "Tovin/NodeGraph/ProcessorHelpers.h"

namespace Tovin::MotionGraph {

// The number of T elements the in-stream "Array" holds now: its element count, bounded by what its data can
// hold (an array of smaller elements is not read past its end). 0 for anything but an array.
template <typename T>
uint32_t ArrayCount(const NodeProcessor& node)
{
    static const Identifier ArrayID("Array");
    const GraphValue::ValueView& view = node.Streams.InStreams.at(ArrayID);
    if (!view.IsArray() || !view.GetRawData())
        return 0;
    const uint64_t fits = view.GetType().GetValueDataSize() / sizeof(T);
    return uint32_t(std::min<uint64_t>(view.Size(), fits));
}

inline const void* ArrayData(const NodeProcessor& node)
{
    static const Identifier ArrayID("Array");
    return node.Streams.InStreams.at(ArrayID).GetRawData();
}

// The element at Index (taken unsigned, wrapped by the count); 0 for an empty array.
template <typename T>
class Get : public NodeProcessor {
public:
    explicit Get(UUID id) : NodeProcessor(id)
    {
        RegisterInputStream(&in_Array, "in_Array");
        RegisterInputStream(&in_Index, "in_Index");
        RegisterOutputStream(out_Element, "out_Element");
    }
    void Init(const mjModel_*, const mjData_*) override
    {
        BindInputStream(in_Array, "in_Array");
        BindScalarInput(*this, in_Index, "in_Index");
        Select();
    }
    float Process(float) override
    {
        Select();
        return 0.0f;
    }

    const T* in_Array = nullptr;
    const int32_t* in_Index = nullptr;
    T out_Element{};

private:
    void Select()
    {
        const uint32_t count = ArrayCount<T>(*this);
        if (count == 0) {
            out_Element = T{};
            return;
        }
        uint32_t i = uint32_t(*in_Index);
        if (i >= count)
            i %= count;
        out_Element = static_cast<const T*>(ArrayData(*this))[i];
    }
};

using NodeGraph::NextRandomState;

// An element drawn at random on "Next", the sequence restarted from Seed on "Reset"; between draws the
// chosen index is kept and its element re-read.
template <typename T>
class GetRandom : public NodeProcessor {
public:
    explicit GetRandom(UUID id) : NodeProcessor(id)
    {
        RegisterInputEvent(Identifier("Next"), [this](Identifier) { Next(); });
        RegisterInputEvent(Identifier("Reset"), [this](Identifier) { Reset(); });
        RegisterInputStream(&in_Array, "in_Array");
        RegisterInputStream(&in_Seed, "in_Seed");
        RegisterOutputStream(out_Element, "out_Element");
    }
    void Init(const mjModel_*, const mjData_*) override
    {
        BindInputStream(in_Array, "in_Array");
        BindScalarInput(*this, in_Seed, "in_Seed");
        m_RandomState = *in_Seed;
        Draw();
        Output();
    }
    float Process(float) override
    {
        if (m_NextRequested) {
            m_NextRequested = false;
            Draw();
        }
        if (m_ResetRequested) {
            m_ResetRequested = false;
            m_RandomState = *in_Seed;
            Draw();
        }
        Output();
        return 0.0f;
    }
    void Next() { m_NextRequested = true; }
    void Reset() { m_ResetRequested = true; }

    const T* in_Array = nullptr;
    const int32_t* in_Seed = &s_DefaultSeed;
    T out_Element{};
    bool m_NextRequested = false;
    bool m_ResetRequested = false;
    int32_t m_RandomState = 4321;
    uint64_t m_ElementCount = 0;
    int32_t m_RandomIndex = 0;

private:
    static constexpr int32_t s_DefaultSeed = -1;

    void Draw()
    {
        const uint32_t n = ArrayCount<T>(*this);
        m_ElementCount = n;
        if (int32_t(n - 1) > 0) {
            m_RandomState = NextRandomState(m_RandomState);
            m_RandomIndex = int32_t(uint32_t(m_RandomState) / (4294967295u / n + 1));
        } else {
            m_RandomIndex = 0;
        }
    }
    // An array that shrank below the drawn index keeps the element it showed until the next draw.
    void Output()
    {
        if (uint32_t(m_RandomIndex) < ArrayCount<T>(*this))
            out_Element = static_cast<const T*>(ArrayData(*this))[m_RandomIndex];
        else if (ArrayCount<T>(*this) == 0)
            out_Element = T{};
    }
};

} // namespace Tovin::MotionGraph
