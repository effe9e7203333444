#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/PinTables.h"
#include "Tovin/NodeGraph/Registry/SoundNodeMembers.h"

// The sound graph's node registry and pin tables. Each is built on first use (any thread; the first may be
// the asset thread) and read-only afterwards.
namespace Tovin::SoundGraph {

// 51 entries in 8 categories: category -> registry name ("Add (Float)", "Add (Audio)", "Wave Player") -> creator.
const Nodes::NodeCatalogue& NodeRegistry();

// The runtime processor an entry's nodes compile to: its processor registry name (the short name, "Add<float>",
// or the registry name for the entries registered under it unchanged, "Add (Audio)", "AD Envelope") and the
// member lists whose order its node's pins follow. Null for the special entries and for names the registry
// lacks.
struct EntryProcessor {
    std::string_view ProcessorName;
    std::span<const MemberName> Inputs;
    std::span<const MemberName> Outputs;
};
const EntryProcessor* FindProcessorOfEntry(std::string_view category, std::string_view registryName);

// Keyed "<short name>::<member without in_/out_>": "WavePlayer::StartTime".
const Nodes::PinDefaultTable& PinDefaultValues();
const Nodes::PinTypeOverrideTable& PinTypeOverrides();

// The tokens of the Noise type's "Type" pin: WhiteNoise 0, PinkNoise 1, BrownianNoise 2.
const Nodes::EnumTokenList& NoiseTypeTokens();

// "<display name>::<member>" (member without "in_"/"out_" and a trailing "_Raw") -> the tokens of that
// enumeration pin; the lists are the table's.
using EnumTokenTable = std::unordered_map<std::string, const Nodes::EnumTokenList*>;
const EnumTokenTable& GetEnumTokenTable();

// The token list of an enumeration pin of a read graph: the key made of the node name's display name and the
// pin name less "in_"/"out_" and "_Raw"; null when the table has none.
const Nodes::EnumTokenList* FindEnumTokens(std::string_view nodeName, std::string_view pinName);

} // namespace Tovin::SoundGraph
