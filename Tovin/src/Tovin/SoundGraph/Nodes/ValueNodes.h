#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "Tovin/GraphValue/Value.h"
#include "Tovin/SoundGraph/NodeMemberNames.h"
#include "Tovin/SoundGraph/Random.h"

// The event-driven value nodes: an element of an array on "Trigger", a random element or a random number on
// "Next". Their outputs change only when an event is handled (and, for the array nodes, once in Init).
namespace Tovin::SoundGraph {

// How many elements of `elementSize` bytes the node's "Array" in-stream holds: an array's or vector's count,
// 1 for a single value, never more than its data holds. Read once in Init: a writer's value keeps its type.
uint32_t ArrayElementCount(NodeProcessor& node, size_t elementSize);

// Element Index of the array, taken when "Trigger" is handled; an index beyond the count wraps through its
// unsigned form (-1 of three elements is element 0). An empty array gives 0.
template <typename T>
class Get : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Init() override
    {
        BindInputMembers(*this);
        m_Count = ArrayElementCount(*this, sizeof(T));
        Pick();
    }
    void Process() override
    {
        if (Pending.Take(0))
            Trigger(1.0f);
    }
    void Trigger(float)
    {
        Pick();
        out_OnTrigger.Fire(float(out_Element));
    }
    static constexpr auto InputMembers() { return std::tuple{&Get::Trigger, &Get::in_Array, &Get::in_Index}; }
    static constexpr auto OutputMembers() { return std::tuple{&Get::out_OnTrigger, &Get::out_Element}; }

    const T* in_Array = nullptr;
    const int32_t* in_Index = nullptr;
    OutputEvent out_OnTrigger{*this};
    T out_Element{};
    PendingEvents<1> Pending;

private:
    void Pick()
    {
        if (m_Count == 0) {
            out_Element = T{};
            return;
        }
        uint32_t i = uint32_t(*in_Index);
        if (i >= m_Count)
            i %= m_Count;
        out_Element = in_Array[i];
    }

    uint32_t m_Count = 0;
};

// The events of the random nodes: Process carries out "Next", then "Reset".
template <typename Node>
class NextAndReset : public NodeProcessor {
public:
    using NodeProcessor::NodeProcessor;
    void Process() override
    {
        Node& node = static_cast<Node&>(*this);
        if (Pending.Take(0))
            node.Next();
        if (Pending.Take(1))
            node.Reset();
    }

    OutputEvent out_OnNext{*this};
    OutputEvent out_OnReset{*this};
    PendingEvents<2> Pending;
};

// A random element on "Next"; "Reset" reseeds from the clock. A fixed Seed repeats the sequence on every run;
// -1 seeds from the clock.
template <typename T>
class GetRandom : public NextAndReset<GetRandom<T>> {
public:
    using NextAndReset<GetRandom<T>>::NextAndReset;
    using NextAndReset<GetRandom<T>>::out_OnNext;
    using NextAndReset<GetRandom<T>>::out_OnReset;
    void Init() override
    {
        BindInputMembers(*this);
        m_ArrayCount = ArrayElementCount(*this, sizeof(T));
        m_Seed = *in_Seed == -1 ? ClockSeed() : *in_Seed;
        m_State = NextRandomState(m_Seed);
        Draw();
    }
    void Next()
    {
        Draw();
        out_OnNext.Fire(1.0f);
    }
    void Reset()
    {
        m_Seed = m_State = ClockSeed();
        out_OnReset.Fire(1.0f);
    }
    static constexpr auto InputMembers()
    {
        return std::tuple{&GetRandom::Next, &GetRandom::Reset, &GetRandom::in_Array, &GetRandom::in_Seed};
    }
    static constexpr auto OutputMembers()
    {
        return std::tuple{&GetRandom::out_OnNext, &GetRandom::out_OnReset, &GetRandom::out_Element};
    }
    int32_t GetState() const { return m_State; }

    const T* in_Array = nullptr;
    const int32_t* in_Seed = nullptr;
    T out_Element{};

    // With fewer than two elements the index is 0 and the state does not move; an empty array gives 0.
    void Draw()
    {
        const uint32_t count = m_ArrayCount;
        m_Count = count;
        uint32_t index = 0;
        if (int32_t(count - 1) > 0) {
            m_State = NextRandomState(m_State);
            index = uint32_t(m_State) / (4294967295u / count + 1);
        }
        out_Element = count == 0 ? T{} : in_Array[index];
    }

private:
    uint32_t m_ArrayCount = 0;
    uint64_t m_Count = 0; // seen at the last pick
    int32_t m_Seed = -1;
    int32_t m_State = 4321;
};

// A random number between Min and Max on "Next". The float form draws from (Min - (Max - Min), Max); the int
// form from [Min, Max], or Min when Min >= Max. "Reset" only fires "OnReset": the sequence goes on.
template <typename T>
class Random : public NextAndReset<Random<T>> {
public:
    using NextAndReset<Random<T>>::NextAndReset;
    using NextAndReset<Random<T>>::out_OnNext;
    using NextAndReset<Random<T>>::out_OnReset;
    void Init() override
    {
        BindInputMembers(*this);
        m_Seed = *in_Seed == -1 ? NextRandomState(NextRandomState(ClockSeed())) : *in_Seed;
        m_State = NextRandomState(m_Seed);
    }
    void Next()
    {
        Draw();
        out_OnNext.Fire(1.0f);
    }
    void Reset() { out_OnReset.Fire(1.0f); }
    static constexpr auto InputMembers()
    {
        return std::tuple{&Random::Next, &Random::Reset, &Random::in_Min, &Random::in_Max, &Random::in_Seed};
    }
    static constexpr auto OutputMembers() { return std::tuple{&Random::out_OnNext, &Random::out_OnReset, &Random::out_Value}; }

    const T* in_Min = nullptr;
    const T* in_Max = nullptr;
    const int32_t* in_Seed = nullptr;
    T out_Value{};

    void Draw()
    {
        const T min = *in_Min;
        const T max = *in_Max;
        if constexpr (std::is_same_v<T, float>) {
            m_State = NextRandomState(m_State);
            const float unit = float(UnitValue(m_State));
            out_Value = unit * (max - min) + min;
        } else {
            if (!(min < max)) {
                out_Value = min;
                return;
            }
            m_State = NextRandomState(m_State);
            // Over the whole int range the span wraps to 0: any state is a value then.
            const uint32_t span = uint32_t(max) - uint32_t(min) + 1u;
            const uint32_t offset = span == 0 ? uint32_t(m_State) : uint32_t(m_State) / (4294967295u / span + 1);
            out_Value = int32_t(uint32_t(min) + offset);
        }
    }

private:
    int32_t m_State = 4321;
    int32_t m_Seed = -1;
};

} // namespace Tovin::SoundGraph
