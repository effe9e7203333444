#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

// The pin types of the three graph kinds and the native types their values stand for. A colour word has red
// in bits 0-7, green 8-15, blue 16-23 and alpha 24-31.
namespace Tovin::AnimationGraph::Types {

enum class EPinType : int { Flow, Bool, Int, Float, Vec3, AnimationAsset, String, Enum, Pose, Bone };

struct TFlow {};
struct TEnum {
    int32_t Value = -1;
};
struct TBone {
    std::string Value = "<root>";
};

constexpr std::string_view GetPinTypeName(EPinType type)
{
    constexpr std::array<std::string_view, 10> Names = { "Flow", "Bool", "Int", "Float", "Vec3", "AnimationAsset",
                                                         "String", "Enum", "Pose", "Bone" };
    return unsigned(type) < Names.size() ? Names[unsigned(type)] : std::string_view();
}

} // namespace Tovin::AnimationGraph::Types

namespace Tovin::MotionGraph::Types {

enum class EPinType : int { Flow, Bool, Int, Float, Vec3, MotionAsset, String, Enum, JointStates, BodyOrSite };

struct TFlow {};
struct TEnum {
    int32_t Value = -1;
};
struct TBodyOrSite {
    std::string Value = "<none>";
};

constexpr std::string_view GetPinTypeName(EPinType type)
{
    constexpr std::array<std::string_view, 10> Names = { "Flow", "Bool", "Int", "Float", "Vec3", "MotionAsset",
                                                         "String", "Enum", "JointStates", "BodyOrSite" };
    return unsigned(type) < Names.size() ? Names[unsigned(type)] : std::string_view();
}

} // namespace Tovin::MotionGraph::Types

namespace Tovin::SoundGraph::SGTypes {

enum class ESGPinType : int { Flow, Bool, Int, Float, Audio, String, AudioAsset, Enum };

struct TSGFlow {};
struct TSGEnum {
    int32_t Value = -1;
};
// A sample; the pin value carries its four bytes as one int32.
struct TSGAudio {
    float Value = 0.0f;
};

constexpr std::string_view GetPinTypeName(ESGPinType type)
{
    constexpr std::array<std::string_view, 8> Names = { "Flow", "Bool", "Int", "Float", "Audio", "String", "AudioAsset", "Enum" };
    return unsigned(type) < Names.size() ? Names[unsigned(type)] : std::string_view();
}

} // namespace Tovin::SoundGraph::SGTypes

namespace Tovin::Nodes {

namespace Colours {
    inline constexpr uint32_t Flow = 0xFFC8C8C8;
    inline constexpr uint32_t Bool = 0xFF3030DC;
    inline constexpr uint32_t Int = 0xFF9CC944;
    inline constexpr uint32_t Float = 0xFF4AE293;
    inline constexpr uint32_t Vec3 = 0xFF22C7FB;
    inline constexpr uint32_t Asset = 0xFFD79633;
    inline constexpr uint32_t String = 0xFFE34BC2;
    inline constexpr uint32_t Enum = 0xFF305C02;
    inline constexpr uint32_t Pose = 0xFF00FFFF;
    inline constexpr uint32_t Bone = 0xFFC8C8C8;
    inline constexpr uint32_t Audio = 0xFFA3CC66;
    inline constexpr uint32_t Unknown = 0xFFDCDCDC;
}

// Colour of an animation-graph or motion-graph pin type; 0xFFDCDCDC for an index outside 0 to 9.
uint32_t GetPinTypeColour(int pinType);
// Each byte divided by 255: (red, green, blue, alpha).
glm::vec4 ColourToFloats(uint32_t colour);

} // namespace Tovin::Nodes
