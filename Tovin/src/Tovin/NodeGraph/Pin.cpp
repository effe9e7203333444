/*
 * Converts the C++ values of pins to graph values and keeps, for each graph kind, a table of
 * default pins. A table is built on first use and afterwards read, either by reference or by
 * copying an entry into a new pin. A pin's type index is its position in the table, so the order
 * of the entries is part of their meaning. Animation and motion graphs share one numbering, while
 * sound graphs have their own.
 */
#include "Tovin/NodeGraph/Pin.h"

#include <array>
#include <bit>
#include <memory>

#include "Tovin/NodeGraph/NodeGraphUtils.h"

namespace Tovin {

namespace Nodes {
    using GraphValue::Value;

    namespace {
        // A flow value carries no data, so an object with a class name and no members is enough.
        Value Tag(std::string_view className) { return GraphValue::CreateObject(className); }

        Value WithInt(std::string_view className, int32_t value)
        {
            Value object = GraphValue::CreateObject(className);
            object.AddMember("Value", value);
            return object;
        }
    }

    Value ToPinValue(AnimationGraph::Types::TFlow) { return Tag("TFlow"); }
    Value ToPinValue(MotionGraph::Types::TFlow) { return Tag("TFlow"); }
    Value ToPinValue(SoundGraph::SGTypes::TSGFlow) { return Tag("TSGFlow"); }
    Value ToPinValue(bool value) { return Value(value); }
    Value ToPinValue(int value) { return Value(int32_t(value)); }
    Value ToPinValue(float value) { return Value(value); }
    Value ToPinValue(const glm::vec3& value) { return Utils::MakeVec3Value(value); }

    Value ToPinValue(UUID value)
    {
        // The 64 bits are split into two int32 elements, low half first. 0x00000002FFFFFFFF
        // becomes { -1, 2 }: narrowing to uint32 first picks the half, and the signed cast then
        // keeps its bits.
        uint64_t bits = value;
        Value data = GraphValue::CreateEmptyArray();
        data.AddArrayElement(Value(int32_t(uint32_t(bits))));
        data.AddArrayElement(Value(int32_t(uint32_t(bits >> 32))));
        Value object = GraphValue::CreateObject("UUID");
        object.AddMember("Data", data);
        return object;
    }

    Value ToPinValue(const std::string& value) { return Value(value); }
    Value ToPinValue(const AnimationGraph::Types::TEnum& value) { return WithInt("TEnum", value.Value); }
    Value ToPinValue(const MotionGraph::Types::TEnum& value) { return WithInt("TEnum", value.Value); }
    Value ToPinValue(const SoundGraph::SGTypes::TSGEnum& value) { return WithInt("TSGEnum", value.Value); }
    Value ToPinValue(int64_t value) { return Value(value); }
    Value ToPinValue(const AnimationGraph::Types::TBone& value) { return Utils::MakeObjectWithString("TBone", "Value", value.Value); }
    Value ToPinValue(const MotionGraph::Types::TBodyOrSite& value)
    {
        return Utils::MakeObjectWithString("TBodyOrSite", "Value", value.Value);
    }

    Value ToPinValue(const SoundGraph::SGTypes::TSGAudio& value)
    {
        Value data = GraphValue::CreateEmptyArray();
        // The bits are carried over, not the numeric value, so a reader has to cast them back the
        // same way. bit_cast compiles just for a source of 32 bits.
        data.AddArrayElement(Value(std::bit_cast<int32_t>(value.Value)));
        Value object = GraphValue::CreateObject("TSGAudio");
        object.AddMember("Data", data);
        return object;
    }
}

namespace {
    using namespace Nodes::Colours;
    namespace AG = AnimationGraph::Types;
    namespace MG = MotionGraph::Types;
    namespace SG = SoundGraph::SGTypes;

    // The default pins with, beside each, how to copy it as its own type.
    template <size_t N>
    struct PinTable {
        // Both arrays share one index: the function at a position may be used just on the pin at
        // that position.
        std::array<std::unique_ptr<const Pin>, N> Pins;
        std::array<Pin* (*)(const Pin&), N> Copies;
    };

    // Fills both arrays from the same type list, which is what makes the static_cast in each copy
    // function valid. The concrete type is needed there because a copy made through the base would
    // lose the derived part.
    template <typename... TPins>
    PinTable<sizeof...(TPins)> MakeTable()
    {
        return { { std::unique_ptr<const Pin>(new TPins())... },
                 { [](const Pin& pin) -> Pin* { return new TPins(static_cast<const TPins&>(pin)); }... } };
    }

    template <size_t N>
    const Pin& Lookup(const PinTable<N>& table, size_t index)
    {
        // at() throws std::out_of_range for an index past the table, so an unknown type does not
        // yield a reference.
        return *table.Pins.at(index);
    }

    template <size_t N>
    Pin* CopyPin(const PinTable<N>& table, size_t index)
    {
        // The new pin belongs to the caller; the table keeps its own. An index past the end throws
        // before anything is allocated.
        return table.Copies.at(index)(*table.Pins.at(index));
    }
}

namespace {
    using EA = AG::EPinType;
    using EM = MG::EPinType;
    using ES = SG::ESGPinType;

    const auto& AnimationGraphPins()
    {
        // The number in each PinDescr has to equal its position, since lookups go by position.
        // Indices 0 to 6 are also what PinTypeOfValue returns, so reordering here means changing
        // it as well.
        static const auto s_Pins = MakeTable<PinDescr<0, AG::TFlow, Flow, EA>, PinDescr<1, bool, Bool, EA>,
                                             PinDescr<2, int, Int, EA>, PinDescr<3, float, Float, EA>,
                                             PinDescr<4, glm::vec3, Vec3, EA>, PinDescr<5, UUID, Asset, EA>,
                                             PinDescr<6, std::string, String, EA>, PinDescr<7, AG::TEnum, Enum, EA>,
                                             PinDescr<8, int64_t, Pose, EA>, PinDescr<9, AG::TBone, Bone, EA>>();
        return s_Pins;
    }

    const auto& MotionGraphPins()
    {
        // Same numbering as the animation table; what differs is the flow and enum types and entry
        // 9, which holds a body or site instead of a bone.
        static const auto s_Pins = MakeTable<PinDescr<0, MG::TFlow, Flow, EM>, PinDescr<1, bool, Bool, EM>,
                                             PinDescr<2, int, Int, EM>, PinDescr<3, float, Float, EM>,
                                             PinDescr<4, glm::vec3, Vec3, EM>, PinDescr<5, UUID, Asset, EM>,
                                             PinDescr<6, std::string, String, EM>, PinDescr<7, MG::TEnum, Enum, EM>,
                                             PinDescr<8, int64_t, Pose, EM>, PinDescr<9, MG::TBodyOrSite, Bone, EM>>();
        return s_Pins;
    }

    const auto& SoundGraphPins()
    {
        // Eight entries, numbered differently from 4 on: 4 is audio rather than a vector, 5 is a
        // string and 6 an asset, the reverse of the other two tables. An index is therefore
        // meaningful just together with its graph kind.
        static const auto s_Pins = MakeTable<PinDescr<0, SG::TSGFlow, Flow, ES>, PinDescr<1, bool, Bool, ES>,
                                             PinDescr<2, int, Int, ES>, PinDescr<3, float, Float, ES>,
                                             PinDescr<4, SG::TSGAudio, Audio, ES>, PinDescr<5, std::string, String, ES>,
                                             PinDescr<6, UUID, Asset, ES>, PinDescr<7, SG::TSGEnum, Enum, ES>>();
        return s_Pins;
    }
}

// These accessors hold no pins themselves; each call goes to the shared table of its graph kind,
// and the first one builds it.
const Pin& AnimationGraph::DefaultPinTable::operator[](size_t index) const { return Lookup(AnimationGraphPins(), index); }
Pin* AnimationGraph::DefaultPinTable::Copy(size_t index) const { return CopyPin(AnimationGraphPins(), index); }
const Pin& MotionGraph::DefaultPinTable::operator[](size_t index) const { return Lookup(MotionGraphPins(), index); }
Pin* MotionGraph::DefaultPinTable::Copy(size_t index) const { return CopyPin(MotionGraphPins(), index); }
const Pin& SoundGraph::DefaultPinTable::operator[](size_t index) const { return Lookup(SoundGraphPins(), index); }
Pin* SoundGraph::DefaultPinTable::Copy(size_t index) const { return CopyPin(SoundGraphPins(), index); }

} // namespace Tovin
