/*
 * Supplies the sound graph's constant lookup data: default pin values, pin type overrides and the
 * named choices of an enum pin. Each table is a function-local static, built on first call and
 * returned by const reference. Row literals are normalised into keys when a table is built, so a
 * lookup has to arrive at the same normalised form. FindEnumTokens does this for the token table,
 * which itself points to the list owned by NoiseTypeTokens.
 */
#include "Tovin/NodeGraph/Registry/SoundGraphRegistry.h"

#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PinTypes.h"

// The rows of the sound graph's pin tables, keyed by Nodes::MakePinKey of each literal. The defaults are the
// values a fresh node shows; the runtime node types read their own when an input is left unbound.
namespace Tovin::SoundGraph {

namespace {
    // Plain ints because the override table stores pin types as int rather than as one graph's
    // enum.
    constexpr int Audio = int(SGTypes::ESGPinType::Audio), Enum = int(SGTypes::ESGPinType::Enum);
}

const Nodes::PinDefaultTable& PinDefaultValues()
{
    using GraphValue::Value;
    // The type of each literal decides what the Value holds, so it has to suit the pin:
    // TriggerCounter's start and step are floats, but its reset count is an int32_t. Seeds are
    // int32_t whatever the template argument, even for GetRandom<int64_t>.
    static const Nodes::PinDefaultTable s_Table = Nodes::MakePinDefaultTable({
        { "Random<float>::in_Seed", Value(int32_t(-1)) },
        { "Random<int>::in_Seed", Value(int32_t(-1)) },

        { "MapRange<int>::in_In", Value(int32_t(0)) },
        { "MapRange<int>::in_InRangeA", Value(int32_t(0)) },
        { "MapRange<int>::in_InRangeB", Value(int32_t(100)) },
        { "MapRange<int>::in_OutRangeA", Value(int32_t(0)) },
        { "MapRange<int>::in_OutRangeB", Value(int32_t(100)) },
        { "MapRange<float>::in_In", Value(0.0f) },
        { "MapRange<float>::in_InRangeA", Value(0.0f) },
        { "MapRange<float>::in_OutRangeA", Value(0.0f) },

        { "GetRandom<float>::in_Seed", Value(int32_t(-1)) },
        { "GetRandom<int>::in_Seed", Value(int32_t(-1)) },
        { "GetRandom<int64_t>::in_Seed", Value(int32_t(-1)) },

        { "BPMToSeconds::in_BPM", Value(90.0f) },
        { "NoteToFrequency<float>::in_MIDINote", Value(60.0f) },
        { "NoteToFrequency<int>::in_MIDINote", Value(int32_t(60)) },
        { "FrequencyToNote::in_Frequency", Value(440.0f) },
        { "LinearToLogFrequency::in_Value", Value(0.5f) },
        { "LinearToLogFrequency::in_Min", Value(0.0f) },
        { "LinearToLogFrequency::in_Max", Value(1.0f) },
        { "LinearToLogFrequency::in_MinFrequency", Value(20.0f) },
        { "LinearToLogFrequency::in_MaxFrequency", Value(20000.0f) },
        { "FrequencyLogToLinear::in_Frequency", Value(1000.0f) },
        { "FrequencyLogToLinear::in_MinFrequency", Value(20.0f) },
        { "FrequencyLogToLinear::in_MaxFrequency", Value(20000.0f) },
        { "FrequencyLogToLinear::in_Min", Value(0.0f) },
        { "FrequencyLogToLinear::in_Max", Value(1.0f) },

        { "WavePlayer::in_StartTime", Value(0.0f) },
        { "WavePlayer::in_Loop", Value(false) },
        { "WavePlayer::in_NumberOfLoops", Value(int32_t(-1)) },
        { "Noise::in_Seed", Value(int32_t(-1)) },
        { "Sine::in_Frequency", Value(440.0f) },
        { "Sine::in_PhaseOffset", Value(0.0f) },
        { "RepeatTrigger::in_Period", Value(0.2f) },
        { "TriggerCounter::in_StartValue", Value(0.0f) },
        { "TriggerCounter::in_StepSize", Value(1.0f) },
        { "TriggerCounter::in_ResetCount", Value(int32_t(0)) },
        { "ADEnvelope::in_AttackTime", Value(1.0f) },
        { "ADEnvelope::in_DecayTime", Value(1.0f) },
        { "ADEnvelope::in_AttackCurve", Value(1.0f) },
        { "ADEnvelope::in_DecayCurve", Value(1.0f) },
    });
    return s_Table;
}

const Nodes::PinTypeOverrideTable& PinTypeOverrides()
{
    // A row here wins over the type derived from the member's declaration, which is how
    // Sine::out_Sine becomes an Audio pin. Noise::in_Type works as a pair with its row in
    // GetEnumTokenTable: this one makes the pin an Enum, that one supplies its choices.
    static const Nodes::PinTypeOverrideTable s_Table = Nodes::MakePinTypeOverrideTable({
        { "WavePlayer::out_OutLeft", Audio },
        { "WavePlayer::out_OutRight", Audio },
        { "Noise::in_Type", Enum },
        { "Noise::out_Value", Audio },
        { "Sine::out_Sine", Audio },
    });
    return s_Table;
}

const Nodes::EnumTokenList& NoiseTypeTokens()
{
    // Static because GetEnumTokenTable keeps the list's address.
    static const Nodes::EnumTokenList s_Tokens = { { "WhiteNoise", 0 }, { "PinkNoise", 1 }, { "BrownianNoise", 2 } };
    return s_Tokens;
}

const EnumTokenTable& GetEnumTokenTable()
{
    // This literal carries the SG:: prefix, unlike the rows of the two tables above, and is passed
    // with the extra true argument.
    static const EnumTokenTable s_Table = { { Nodes::MakePinKey("SG::Noise::in_Type", true), &NoiseTypeTokens() } };
    return s_Table;
}

const Nodes::EnumTokenList* FindEnumTokens(std::string_view nodeName, std::string_view pinName)
{
    const EnumTokenTable& table = GetEnumTokenTable();
    // Composes the key by hand, so it has to match what MakePinKey made of the row: "SG::Noise"
    // and "in_Type" give "Noise::Type".
    auto tokens = table.find(Utils::MakeDisplayName(nodeName) + "::" + Nodes::StripPinMember(std::string(pinName)));
    // Null is the ordinary answer for a pin without named choices, so callers have to check for
    // it.
    return tokens != table.end() ? tokens->second : nullptr;
}

} // namespace Tovin::SoundGraph
