#include "Tovin/NodeGraph/Pin.h"

#include <array>
#include <bit>
#include <memory>

#include "Tovin/NodeGraph/NodeGraphUtils.h"

namespace Tovin {

namespace Nodes {
    using GraphValue::Value;

    namespace {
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

    template <typename... TPins>
    std::array<std::unique_ptr<const Pin>, sizeof...(TPins)> MakeTable()
    {
        return { std::unique_ptr<const Pin>(new TPins())... };
    }

    const Pin& Lookup(const auto& table, size_t index)
    {
        return *table.at(index);
    }
}

const Pin& AnimationGraph::DefaultPinTable::operator[](size_t index) const
{
    using E = AG::EPinType;
    static const auto s_Pins = MakeTable<PinDescr<0, AG::TFlow, Flow, E>, PinDescr<1, bool, Bool, E>,
                                         PinDescr<2, int, Int, E>, PinDescr<3, float, Float, E>,
                                         PinDescr<4, glm::vec3, Vec3, E>, PinDescr<5, UUID, Asset, E>,
                                         PinDescr<6, std::string, String, E>, PinDescr<7, AG::TEnum, Enum, E>,
                                         PinDescr<8, int64_t, Pose, E>, PinDescr<9, AG::TBone, Bone, E>>();
    return Lookup(s_Pins, index);
}

const Pin& MotionGraph::DefaultPinTable::operator[](size_t index) const
{
    using E = MG::EPinType;
    static const auto s_Pins = MakeTable<PinDescr<0, MG::TFlow, Flow, E>, PinDescr<1, bool, Bool, E>,
                                         PinDescr<2, int, Int, E>, PinDescr<3, float, Float, E>,
                                         PinDescr<4, glm::vec3, Vec3, E>, PinDescr<5, UUID, Asset, E>,
                                         PinDescr<6, std::string, String, E>, PinDescr<7, MG::TEnum, Enum, E>,
                                         PinDescr<8, int64_t, Pose, E>, PinDescr<9, MG::TBodyOrSite, Bone, E>>();
    return Lookup(s_Pins, index);
}

const Pin& SoundGraph::DefaultPinTable::operator[](size_t index) const
{
    using E = SG::ESGPinType;
    static const auto s_Pins = MakeTable<PinDescr<0, SG::TSGFlow, Flow, E>, PinDescr<1, bool, Bool, E>,
                                         PinDescr<2, int, Int, E>, PinDescr<3, float, Float, E>,
                                         PinDescr<4, SG::TSGAudio, Audio, E>, PinDescr<5, std::string, String, E>,
                                         PinDescr<6, UUID, Asset, E>, PinDescr<7, SG::TSGEnum, Enum, E>>();
    return Lookup(s_Pins, index);
}

} // namespace Tovin
