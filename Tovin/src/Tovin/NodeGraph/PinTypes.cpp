/*
 * Maps pin type indices to packed colour words and splits such words into float channels.
 */
#include "Tovin/NodeGraph/PinTypes.h"

namespace Tovin::Nodes {

uint32_t GetPinTypeColour(int pinType)
{
    // Follows the order of the animation and motion EPinType enums, so a moved enumerator must
    // move here too.
    constexpr std::array<uint32_t, 10> ColoursByType = { Colours::Flow,  Colours::Bool,   Colours::Int,  Colours::Float,
                                                         Colours::Vec3,  Colours::Asset,  Colours::String, Colours::Enum,
                                                         Colours::Pose,  Colours::Bone };
    return pinType >= 0 && pinType < int(ColoursByType.size()) ? ColoursByType[size_t(pinType)] : Colours::Unknown;
}

glm::vec4 ColourToFloats(uint32_t colour)
{
    constexpr float Scale = 1.0f / 255.0f;
    // 0xFF3030DC gives red 220/255 (about 0.86), green and blue 48/255, alpha 1.
    return glm::vec4(float(colour & 0xFF) * Scale, float((colour >> 8) & 0xFF) * Scale,
                     float((colour >> 16) & 0xFF) * Scale, float((colour >> 24) & 0xFF) * Scale);
}

} // namespace Tovin::Nodes
