/*
 * Reads and writes a spatialization config by walking one table of named member pointers, for both
 * the binary record and the YAML map. Each of the four member functions loops over Members and
 * visits the pointer, and a compile-time branch on the member's type picks the special cases:
 * flags in binary, the model in YAML. Table order fixes the binary layout, while YAML values are
 * found by name.
 */
#include "Tovin/Asset/SerializationUtils.h"

#include <array>
#include <cstring>
#include <string>
#include <variant>

#include <yaml-cpp/yaml.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin::SerializationUtils {

namespace {

    using Member = std::variant<AttenuationModelType SpatializationConfig::*, float SpatializationConfig::*,
                                bool SpatializationConfig::*>;

    struct MemberEntry {
        const char* Name;
        Member Pointer;
    };

    using S = SpatializationConfig;
    // Row order is the byte layout: the model at offset 0, nine floats from 4 to 40, the flags at
    // 40 and 41, then SourceSize at 42, Spread at 46 and Focus at 50, ending at 54. Moving a row
    // makes existing records unreadable; adding one also changes SpatializationRecordSize.
    const std::array<MemberEntry, 15> Members = { {
        { "AttenuationMod", &S::AttenuationMod },
        { "MinGain", &S::MinGain },
        { "MaxGain", &S::MaxGain },
        { "MinDistance", &S::MinDistance },
        { "MaxDistance", &S::MaxDistance },
        { "ConeInnerAngleInRadians", &S::ConeInnerAngleInRadians },
        { "ConeOuterAngleInRadians", &S::ConeOuterAngleInRadians },
        { "ConeOuterGain", &S::ConeOuterGain },
        { "DopplerFactor", &S::DopplerFactor },
        { "Rolloff", &S::Rolloff },
        { "AirAbsorptionEnabled", &S::AirAbsorptionEnabled },
        { "SpreadFromSourceSize", &S::SpreadFromSourceSize },
        { "SourceSize", &S::SourceSize },
        { "Spread", &S::Spread },
        { "Focus", &S::Focus },
    } };

    // Indexed by the enum's numeric value, so the order must follow AttenuationModelType: 2 is
    // "Linear".
    constexpr std::array<const char*, 4> ModelNames = { "None", "Inverse", "Linear", "Exponential" };

    template <typename T>
    using MemberOf = T SpatializationConfig::*;

} // namespace

const char* AttenuationModelName(AttenuationModelType model)
{
    const auto index = int32_t(model);
    // The signed index lets the check catch negative values too: 3 gives "Exponential", while -1
    // and 4 give an empty string.
    return index >= 0 && index < int32_t(ModelNames.size()) ? ModelNames[size_t(index)] : "";
}

void StreamMembers(StreamWriter& stream, const SpatializationConfig& config)
{
    for (const MemberEntry& entry : Members) {
        std::visit(
            [&](auto pointer) {
                using T = std::remove_cvref_t<decltype(config.*pointer)>;
                if constexpr (std::is_same_v<T, bool>) {
                    // Written as an explicit 0 or 1 byte, so the record does not depend on how the
                    // platform stores a bool.
                    const uint8_t byte = config.*pointer ? 1 : 0;
                    stream.WriteRaw(byte);
                } else {
                    stream.WriteRaw(config.*pointer);
                }
            },
            entry.Pointer);
    }
}

void StreamMembers(StreamReader& stream, SpatializationConfig& config)
{
    for (const MemberEntry& entry : Members) {
        std::visit(
            [&](auto pointer) {
                using T = std::remove_cvref_t<decltype(config.*pointer)>;
                if constexpr (std::is_same_v<T, bool>) {
                    uint8_t byte = 0;
                    stream.ReadRaw(byte);
                    // Read through a byte because a bool may only hold true or false; any nonzero
                    // byte, such as 2, counts as true.
                    config.*pointer = byte != 0;
                } else {
                    // The model is taken as it is, without a range check: a stored 7 stays 7.
                    stream.ReadRaw(config.*pointer);
                }
            },
            entry.Pointer);
    }
}

void SerializeMembers(YAML::Emitter& out, const SpatializationConfig& config)
{
    out << YAML::BeginMap;
    for (const MemberEntry& entry : Members) {
        out << YAML::Key << entry.Name << YAML::Value;
        std::visit(
            [&](auto pointer) {
                using T = std::remove_cvref_t<decltype(config.*pointer)>;
                if constexpr (std::is_same_v<T, AttenuationModelType>)
                    out << AttenuationModelName(config.*pointer);
                else
                    out << config.*pointer;
            },
            entry.Pointer);
    }
    out << YAML::EndMap;
}

bool DeserializeMembers(const YAML::Node& block, SpatializationConfig& config)
{
    // A node that is not a map counts as one without keys: nothing changes and the read succeeds.
    if (!block.IsMap())
        return true;
    bool result = true;
    for (const MemberEntry& entry : Members) {
        const YAML::Node value = block[entry.Name];
        if (!value.IsDefined())
            continue;
        // The try sits inside the loop so one bad value does not stop the rest: with "MinGain:
        // abc", MinGain keeps its value, MaxGain is still read, and the result is false.
        try {
            std::visit(
                [&](auto pointer) {
                    using T = std::remove_cvref_t<decltype(config.*pointer)>;
                    if constexpr (std::is_same_v<T, AttenuationModelType>) {
                        // Without this throw, a list or map would fall through to the unknown-name
                        // message and the read would still count as successful.
                        if (!value.IsScalar())
                            throw YAML::TypedBadConversion<std::string>(value.Mark());
                        for (size_t i = 0; i < ModelNames.size(); ++i) {
                            if (value.Scalar() == ModelNames[i]) {
                                config.*pointer = AttenuationModelType(int32_t(i));
                                // Leaves only the lambda; the loop goes on with the next member.
                                return;
                            }
                        }
                        TV_CORE_ERROR_TAG("Serialization", "Failed to deserialize enum value for property '{}'.", entry.Name);
                    } else {
                        config.*pointer = value.as<T>();
                    }
                },
                entry.Pointer);
        } catch (const YAML::Exception& e) {
            TV_CORE_ERROR("{}", e.what());
            result = false;
        }
    }
    return result;
}

} // namespace Tovin::SerializationUtils
