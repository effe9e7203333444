/*
 * Turns a node type's Identifier into a new processor through one constant table of names and
 * creator functions. Before main, a hash map is built over the table, holding pointers to its
 * rows; Create looks up the hash there and calls the row's creator, which constructs the node and
 * registers its endpoints. The list of names is read from the table itself, since the map has no
 * useful order. A new node type therefore needs a table row, the header of its class, and the new
 * count in the assertion below the table.
 */
#include "Tovin/SoundGraph/Factory.h"

#include <unordered_map>

#include "Tovin/Core/Log.h"
#include "Tovin/SoundGraph/Nodes/GeneratorNodes.h"
#include "Tovin/SoundGraph/Nodes/MathNodes.h"
#include "Tovin/SoundGraph/Nodes/MusicNodes.h"
#include "Tovin/SoundGraph/Nodes/TriggerNodes.h"
#include "Tovin/SoundGraph/Nodes/ValueNodes.h"
#include "Tovin/SoundGraph/Nodes/WavePlayer.h"

namespace Tovin::SoundGraph::Factory {

namespace {
    using Maker = std::unique_ptr<NodeProcessor> (*)(std::string_view registryName, UUID id);

    // One row of the table. Name views a string literal, so it stays valid for the whole run and
    // can be handed out freely; Make is a plain function pointer to one CreateProcessor
    // instantiation.
    struct Entry {
        std::string_view Name;
        Maker Make;
    };

    // Several names build one class; the audio-rate names build the float class.
    const Entry s_Entries[] = {
        {"WavePlayer", &CreateProcessor<WavePlayer>},
        {"Add (Audio)", &CreateProcessor<Add<float>>},
        {"Add (Float to Audio)", &CreateProcessor<Add<float>>},
        {"Add<float>", &CreateProcessor<Add<float>>},
        {"Add<int>", &CreateProcessor<Add<int32_t>>},
        {"Divide<float>", &CreateProcessor<Divide<float>>},
        {"Divide<int>", &CreateProcessor<Divide<int32_t>>},
        {"Log", &CreateProcessor<Log>},
        {"LinearToLogFrequency", &CreateProcessor<LinearToLogFrequency>},
        {"FrequencyLogToLinear", &CreateProcessor<FrequencyLogToLinear>},
        {"MapRange<float>", &CreateProcessor<MapRange<float>>},
        {"MapRange<int>", &CreateProcessor<MapRange<int32_t>>},
        {"Map Range (Audio)", &CreateProcessor<MapRange<float>>},
        {"Min<float>", &CreateProcessor<Min<float>>},
        {"Min<int>", &CreateProcessor<Min<int32_t>>},
        {"Min (Audio)", &CreateProcessor<Min<float>>},
        {"Max<float>", &CreateProcessor<Max<float>>},
        {"Max<int>", &CreateProcessor<Max<int32_t>>},
        {"Max (Audio)", &CreateProcessor<Max<float>>},
        {"Clamp<float>", &CreateProcessor<Clamp<float>>},
        {"Clamp<int>", &CreateProcessor<Clamp<int32_t>>},
        {"Clamp (Audio)", &CreateProcessor<Clamp<float>>},
        {"Modulo", &CreateProcessor<Modulo>},
        {"Multiply (Audio by Float)", &CreateProcessor<Multiply<float>>},
        {"Multiply (Audio)", &CreateProcessor<Multiply<float>>},
        {"Multiply<float>", &CreateProcessor<Multiply<float>>},
        {"Multiply<int>", &CreateProcessor<Multiply<int32_t>>},
        {"Power", &CreateProcessor<Power>},
        {"Subtract (Audio)", &CreateProcessor<Subtract<float>>},
        {"Subtract<float>", &CreateProcessor<Subtract<float>>},
        {"Subtract<int>", &CreateProcessor<Subtract<int32_t>>},
        {"Get<float>", &CreateProcessor<Get<float>>},
        {"Get<int>", &CreateProcessor<Get<int32_t>>},
        {"Get (Wave)", &CreateProcessor<Get<int64_t>>},
        {"GetRandom<float>", &CreateProcessor<GetRandom<float>>},
        {"GetRandom<int>", &CreateProcessor<GetRandom<int32_t>>},
        {"Get Random (Wave)", &CreateProcessor<GetRandom<int64_t>>},
        {"Noise", &CreateProcessor<Noise>},
        {"Sine", &CreateProcessor<Sine>},
        {"Random<float>", &CreateProcessor<Random<float>>},
        {"Random<int>", &CreateProcessor<Random<int32_t>>},
        {"AD Envelope", &CreateProcessor<ADEnvelope>},
        {"RepeatTrigger", &CreateProcessor<RepeatTrigger>},
        {"TriggerCounter", &CreateProcessor<TriggerCounter>},
        {"DelayedTrigger", &CreateProcessor<DelayedTrigger>},
        {"BPM to Seconds", &CreateProcessor<BPMToSeconds>},
        {"NoteToFrequency<float>", &CreateProcessor<NoteToFrequency<float>>},
        {"NoteToFrequency<int>", &CreateProcessor<NoteToFrequency<int32_t>>},
        {"FrequencyToNote", &CreateProcessor<FrequencyToNote>},
    };
    // Stops the build when a row is added or lost without this count being changed along with it.
    static_assert(std::size(s_Entries) == 49);

    // Keyed by the Identifier's value; a repeated name would keep its first creator.
    const std::unordered_map<uint32_t, const Entry*> s_Registry = [] {
        // The lookup compares hashes alone, so two names must not share one: the later row would
        // be skipped, and its name would build the earlier row's processor.
        std::unordered_map<uint32_t, const Entry*> registry;
        // Must stay a reference: the map keeps the address of the row, and the address of a loop
        // copy would dangle.
        for (const Entry& entry : s_Entries)
            registry.try_emplace(Identifier(entry.Name).GetHash(), &entry);
        return registry;
    }();
}

std::unique_ptr<NodeProcessor> Create(Identifier type, UUID id)
{
    // Uses find, not operator[], which would insert a null row for an unknown type and could not
    // be called on the const map anyway.
    const auto it = s_Registry.find(type.GetHash());
    if (it == s_Registry.end()) {
        // A prototype's type IDs carry no text, so the ID is given as a number.
        TV_CORE_ERROR("SoundGraph::Factory::Create - Node with type ID {} is not in the registry", type.GetHash());
        return nullptr;
    }
    // The name comes from the row because the ID may carry no text. For "Add (Audio)" this calls
    // CreateProcessor<Add<float>> with "Add (Audio)", while "Add<float>" reaches the same creator
    // with its own name.
    return it->second->Make(it->second->Name, id);
}

const std::vector<std::string_view>& GetRegistryNames()
{
    // Built on the first call, which the language makes thread-safe, and never changed after, so
    // the returned reference stays valid.
    static const std::vector<std::string_view> s_Names = [] {
        std::vector<std::string_view> names;
        for (const Entry& entry : s_Entries)
            names.push_back(entry.Name);
        return names;
    }();
    return s_Names;
}

} // namespace Tovin::SoundGraph::Factory
