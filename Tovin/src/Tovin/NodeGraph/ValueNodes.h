/*
 * Supplies the small value-processing nodes as class templates that work on top of either
 * runtime's processor base. Each constructor registers the node's streams by name, Start turns the
 * input names into data pointers, and Process reads through those pointers and writes the output
 * member. The input pointers are mostly null until Start has run, so Process must not come first.
 * Inputs are read again on each Process, so a changed value shows up without another Start.
 */
#pragma once

#include <cstdint>
#include <cstring>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/ProcessorHelpers.h"

namespace Tovin::NodeGraph {

// The value nodes both graph runtimes offer (arithmetic, comparisons, logic, array access, vectors), over a
// runtime's node base. Base derives from that runtime's processor and calls the pure Start() from its Init,
// which binds the inputs (and picks the array nodes' first element). The pin names are the member names
// the node types declare ("in_Value1", "out_Out"); the editor's node registry derives the same names.
template <typename Base>
struct ValueNodes {
    // out = Op(in1, in2).
    template <typename In, typename Out, typename Op>
    class Binary : public Base {
    public:
        // The names are kept as bare pointers for Start to use again, so they must outlive the
        // node; the classes below pass string literals.
        Binary(UUID id, const char* first, const char* second, const char* out) : Base(id), m_First(first), m_Second(second)
        {
            this->RegisterInputStream(&in_First, first);
            this->RegisterInputStream(&in_Second, second);
            this->RegisterOutputStream(out_Out, out);
        }
        void Start() override
        {
            BindScalarInput(*this, in_First, m_First);
            BindScalarInput(*this, in_Second, m_Second);
        }
        float Process(float) override
        {
            // A fresh Op is made for each call, so it carries no state from one to the next. The
            // pin named first is its left operand.
            out_Out = Op()(ReadPin<In>(in_First), ReadPin<In>(in_Second));
            return 0.0f;
        }

        const PinStorage<In>* in_First = nullptr;
        const PinStorage<In>* in_Second = nullptr;
        Out out_Out{};

    private:
        const char* m_First;
        const char* m_Second;
    };

    // Value1/Value2 -> Out, of T.
    template <typename T, typename Op>
    class Pair : public Binary<T, T, Op> {
    public:
        explicit Pair(UUID id) : Binary<T, T, Op>(id, "in_Value1", "in_Value2", "out_Out") {}
    };
    // Value1/Value2 -> Out, a bool.
    template <typename T, typename Op>
    class Check : public Binary<T, bool, Op> {
    public:
        // The operands are read as T while the result is a bool, which is why Binary takes
        // separate input and output types.
        explicit Check(UUID id) : Binary<T, bool, Op>(id, "in_Value1", "in_Value2", "out_Out") {}
    };
    // Value/Divisor -> Out.
    template <typename T, typename Op>
    class Quotient : public Binary<T, T, Op> {
    public:
        // The divisor is the second operand, and a zero reaches Op unchanged, so Op decides what
        // it gives.
        explicit Quotient(UUID id) : Binary<T, T, Op>(id, "in_Value", "in_Divisor", "out_Out") {}
    };
    // Value1/Value2 -> Value.
    template <typename T, typename Op>
    class Choice : public Binary<T, T, Op> {
    public:
        // Differs from Pair in the output's name alone. Connections find streams by name, so the
        // two cannot stand in for each other.
        explicit Choice(UUID id) : Binary<T, T, Op>(id, "in_Value1", "in_Value2", "out_Value") {}
    };

    template <typename T>
    class Multiply : public Binary<T, T, Ops::Multiply<T>> {
    public:
        explicit Multiply(UUID id) : Binary<T, T, Ops::Multiply<T>>(id, "in_Value", "in_Multiplier", "out_Out") {}
    };
    class Power : public Binary<float, float, Ops::Power> {
    public:
        // The base is the first operand and the exponent the second; swapping the names would swap
        // the arguments.
        explicit Power(UUID id) : Binary<float, float, Ops::Power>(id, "in_Base", "in_Exponent", "out_Out") {}
    };
    class Log : public Binary<float, float, Ops::Log> {
    public:
        // Here too the base comes first, ahead of the value whose logarithm is taken.
        explicit Log(UUID id) : Binary<float, float, Ops::Log>(id, "in_Base", "in_Value", "out_Out") {}
    };

    // in_Value and out_Value both shorten to the key "Value". They do not collide because
    // StreamTables keeps inputs and outputs in separate maps.
    template <typename T>
    class Clamp : public Base {
    public:
        explicit Clamp(UUID id) : Base(id)
        {
            this->RegisterInputStream(&in_Value, "in_Value");
            this->RegisterInputStream(&in_Min, "in_Min");
            this->RegisterInputStream(&in_Max, "in_Max");
            this->RegisterOutputStream(out_Value, "out_Value");
        }
        void Start() override
        {
            BindScalarInput(*this, in_Value, "in_Value");
            BindScalarInput(*this, in_Min, "in_Min");
            BindScalarInput(*this, in_Max, "in_Max");
        }
        float Process(float) override
        {
            // The limits are inputs like the value and are read afresh, so they may change from
            // one call to the next.
            out_Value = ClampValue(*in_Value, *in_Min, *in_Max);
            return 0.0f;
        }

        const T* in_Value = nullptr;
        const T* in_Min = nullptr;
        const T* in_Max = nullptr;
        T out_Value{};
    };

    class Not : public Base {
    public:
        explicit Not(UUID id) : Base(id)
        {
            this->RegisterInputStream(&in_Value, "in_Value");
            this->RegisterOutputStream(out_Out, "out_Out");
        }
        void Start() override { BindScalarInput(*this, in_Value, "in_Value"); }
        float Process(float) override
        {
            // The input is read as a byte, and any nonzero byte counts as true: 0 gives true, 1
            // and 255 both give false.
            out_Out = *in_Value == 0;
            return 0.0f;
        }

        const uint8_t* in_Value = nullptr;
        bool out_Out = false;
    };

    // The element at Index (taken unsigned, wrapped by the count); 0 for an empty array.
    template <typename T>
    class Get : public Base {
    public:
        explicit Get(UUID id) : Base(id)
        {
            this->RegisterInputStream(&in_Array, "in_Array");
            this->RegisterInputStream(&in_Index, "in_Index");
            this->RegisterOutputStream(out_Element, "out_Element");
        }
        void Start() override
        {
            this->BindInputStream(in_Array, "in_Array");
            BindScalarInput(*this, in_Index, "in_Index");
            // Selecting here gives the output a real element before the first Process.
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
            // The count is taken on each call, so an array that changes length is followed. Both
            // count and data come from the helpers, not from in_Array.
            const uint32_t count = ArrayCount<T>(*this);
            if (count == 0) {
                out_Element = T{};
                return;
            }
            uint32_t i = uint32_t(*in_Index);
            // Index 5 in an array of 3 gives element 2. Index -1 becomes 4294967295, which gives
            // element 0 for a count of 3 but element 3 for a count of 4, so negative indices do
            // not reliably count from the end.
            if (i >= count)
                i %= count;
            out_Element = static_cast<const T*>(ArrayData(*this))[i];
        }
    };

    // An element drawn at random on "Next", the sequence restarted from Seed on "Reset"; between draws the
    // chosen index is kept and its element re-read.
    template <typename T>
    class GetRandom : public Base {
    public:
        explicit GetRandom(UUID id) : Base(id)
        {
            // The handlers only set flags and leave the drawing to Process. Several "Next" events
            // before one Process therefore cause a single draw. They capture this, so the node
            // must stay at its address.
            this->RegisterInputEvent(Identifier("Next"), [this](Identifier) { Next(); });
            this->RegisterInputEvent(Identifier("Reset"), [this](Identifier) { Reset(); });
            this->RegisterInputStream(&in_Array, "in_Array");
            this->RegisterInputStream(&in_Seed, "in_Seed");
            this->RegisterOutputStream(out_Element, "out_Element");
        }
        void Start() override
        {
            this->BindInputStream(in_Array, "in_Array");
            BindScalarInput(*this, in_Seed, "in_Seed");
            // The seed has to be in place before the first draw, and the draw before the output,
            // so that equal seeds start with the same element.
            m_RandomState = *in_Seed;
            Draw();
            Output();
        }
        float Process(float) override
        {
            // "Next" is handled before "Reset". When both are pending, the reseeded draw replaces
            // the other one, and the result is that of "Reset" alone.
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
        // Points at a valid default from the start, unlike the other inputs, so reading the seed
        // needs no null check.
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
            // A count of 0 gives -1 and a count of 1 gives 0. Both skip the draw, pick index 0 and
            // leave the random state where it was.
            if (int32_t(n - 1) > 0) {
                m_RandomState = NextRandomState(m_RandomState);
                // Cuts the unsigned 32-bit range into n equal steps. For n = 3 the step is
                // 1431655766, so a state of 3000000000 gives index 2, and so does the largest
                // state. Rounding the step up keeps the index below n, and the unsigned cast keeps
                // a negative state from giving a negative index.
                m_RandomIndex = int32_t(uint32_t(m_RandomState) / (4294967295u / n + 1));
            } else {
                m_RandomIndex = 0;
            }
        }
        // An array that shrank below the drawn index keeps the element it showed until the next draw.
        void Output()
        {
            // Index 4 drawn from 6 elements stays chosen when the array shrinks to 3. If the array
            // grows back to 5, the element is read again without a new draw.
            if (uint32_t(m_RandomIndex) < ArrayCount<T>(*this))
                out_Element = static_cast<const T*>(ArrayData(*this))[m_RandomIndex];
            else if (ArrayCount<T>(*this) == 0)
                out_Element = T{};
        }
    };

    // Writes X, Y and Z into its own "vec<3,float,0>" object, which the out-stream views.
    class MakeVec3 : public Base {
    public:
        explicit MakeVec3(UUID id) : Base(id), out_Value(Utils::MakeVec3Value(glm::vec3(0.0f)))
        {
            this->RegisterInputStream(&in_X, "in_X");
            this->RegisterInputStream(&in_Y, "in_Y");
            this->RegisterInputStream(&in_Z, "in_Z");
            // The name has no prefix here, but MakeEndpointKey gives the same key for "Value" and
            // "out_Value".
            this->RegisterOutputStream(out_Value, "Value");
        }
        void Start() override
        {
            BindScalarInput(*this, in_X, "in_X");
            BindScalarInput(*this, in_Y, "in_Y");
            BindScalarInput(*this, in_Z, "in_Z");
        }
        float Process(float) override
        {
            const float components[3] = {*in_X, *in_Y, *in_Z};
            // Overwrites the three floats in place. Assigning a new Value could move the storage
            // away from under the registered view.
            std::memcpy(out_Value.GetRawData(), components, sizeof(components));
            return 0.0f;
        }

        const float* in_X = nullptr;
        const float* in_Y = nullptr;
        const float* in_Z = nullptr;
        GraphValue::Value out_Value;
    };

    // The three floats of a vec3 input; an input that holds no vec3 reads as zeros.
    class SplitVec3 : public Base {
    public:
        explicit SplitVec3(UUID id) : Base(id)
        {
            // Registered straight into the map because Start needs the whole view, with its type,
            // and not just a data pointer.
            this->Streams.InStreams.try_emplace(Identifier("Value"), EmptyView());
            this->RegisterOutputStream(out_X, "out_X");
            this->RegisterOutputStream(out_Y, "out_Y");
            this->RegisterOutputStream(out_Z, "out_Z");
        }
        void Start() override
        {
            static const float s_Zero[3] = {0.0f, 0.0f, 0.0f};
            const GraphValue::ValueView& view = this->Streams.InStreams.at(Identifier("Value"));
            // The type is checked here once, which lets Process read three floats without a test.
            // The zeros are static because in_Value keeps pointing at them after Start returns.
            in_Value = HoldsScalar<float[3]>(view) ? reinterpret_cast<const float*>(view.GetRawData()) : s_Zero;
        }
        float Process(float) override
        {
            out_X = in_Value[0];
            out_Y = in_Value[1];
            out_Z = in_Value[2];
            return 0.0f;
        }

        const float* in_Value = nullptr;
        float out_X = 0.0f;
        float out_Y = 0.0f;
        float out_Z = 0.0f;
    };
};

} // namespace Tovin::NodeGraph
