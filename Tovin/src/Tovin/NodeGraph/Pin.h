#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/vec3.hpp>

#include "Tovin/Core/UUID.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/PinTypes.h"

namespace Tovin {

enum class EPinStorage : int32_t { Value = 0, Array = 1 };
enum class EPinKind : int32_t { Output = 0, Input = 1 };

namespace Nodes {
    // One token of an enumeration pin (the sound-graph reader attaches the lists).
    struct EnumToken {
        std::string_view Name;
        int32_t Value = 0;
    };
    using EnumTokenList = std::vector<EnumToken>;
}

// A design-time pin. Copies are deep (the value is copied with its strings).
class Pin {
public:
    UUID ID = 0;
    UUID NodeID = 0;
    std::string Name;
    GraphValue::Value Value;
    EPinStorage Storage = EPinStorage::Value;
    EPinKind Kind = EPinKind::Input;
    const Nodes::EnumTokenList* EnumTokens = nullptr; // not owned

    virtual ~Pin() = default;
    virtual int GetType() const = 0;
    virtual std::string_view GetTypeString() const = 0;
};

namespace Nodes {
    // The graph-value form of each native pin type.
    GraphValue::Value ToPinValue(AnimationGraph::Types::TFlow);
    GraphValue::Value ToPinValue(MotionGraph::Types::TFlow);
    GraphValue::Value ToPinValue(SoundGraph::SGTypes::TSGFlow);
    GraphValue::Value ToPinValue(bool value);
    GraphValue::Value ToPinValue(int value);
    GraphValue::Value ToPinValue(float value);
    GraphValue::Value ToPinValue(const glm::vec3& value);
    // "UUID" {Data: [low 32 bits, high 32 bits]}.
    GraphValue::Value ToPinValue(UUID value);
    GraphValue::Value ToPinValue(const std::string& value);
    GraphValue::Value ToPinValue(const AnimationGraph::Types::TEnum& value);
    GraphValue::Value ToPinValue(const MotionGraph::Types::TEnum& value);
    GraphValue::Value ToPinValue(const SoundGraph::SGTypes::TSGEnum& value);
    GraphValue::Value ToPinValue(int64_t value);
    GraphValue::Value ToPinValue(const AnimationGraph::Types::TBone& value);
    GraphValue::Value ToPinValue(const MotionGraph::Types::TBodyOrSite& value);
    // "TSGAudio" {Data: [the sample's four bytes as one int32]}.
    GraphValue::Value ToPinValue(const SoundGraph::SGTypes::TSGAudio& value);
}

namespace Nodes {
    // A pin type's default value: T's own, but an asset reference names no asset (a default UUID would be a
    // fresh random one).
    template <typename T>
    T DefaultPinValue()
    {
        if constexpr (std::is_same_v<T, UUID>)
            return UUID(0);
        else
            return T {};
    }
}

// A pin bound to one pin type of one graph kind.
template <int TIndex, typename T, uint32_t TColour, typename TPinTypeEnum>
class PinDescr : public Pin {
public:
    using NativeType = T;
    static constexpr int Index = TIndex;
    static constexpr uint32_t Colour = TColour;

    explicit PinDescr(const T& defaultValue = Nodes::DefaultPinValue<T>()) { Value = Nodes::ToPinValue(defaultValue); }

    int GetType() const override { return TIndex; }
    std::string_view GetTypeString() const override { return GetPinTypeName(TPinTypeEnum(TIndex)); }
};

// One default pin per pin type, indexed by the type's index; every new pin is a copy of one of them. Built on
// first use and never changed, so any thread may read them.
namespace AnimationGraph {
    struct DefaultPinTable {
        const Pin& operator[](size_t index) const;
        // A new pin of the entry's own type, copied from it; the caller owns it.
        Pin* Copy(size_t index) const;
        static constexpr size_t size() { return 10; }
    };
    inline constexpr DefaultPinTable DefaultPins{};
}
namespace MotionGraph {
    struct DefaultPinTable {
        const Pin& operator[](size_t index) const;
        // A new pin of the entry's own type, copied from it; the caller owns it.
        Pin* Copy(size_t index) const;
        static constexpr size_t size() { return 10; }
    };
    inline constexpr DefaultPinTable DefaultPins{};
}
namespace SoundGraph {
    struct DefaultPinTable {
        const Pin& operator[](size_t index) const;
        // A new pin of the entry's own type, copied from it; the caller owns it.
        Pin* Copy(size_t index) const;
        static constexpr size_t size() { return 8; }
    };
    inline constexpr DefaultPinTable DefaultPins{};
    // The same eight pins, under the name the sound-graph catalogue gives them.
    inline constexpr const DefaultPinTable& DefaultPinDescriptors = DefaultPins;
}

} // namespace Tovin
