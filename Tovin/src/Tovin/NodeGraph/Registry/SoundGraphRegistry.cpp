/*
 * Builds the sound graph's node registry and, in parallel, a map from each node-type entry to its
 * processor. The grouped Add functions fill one Catalogue: Catalogue::Add writes both maps,
 * Catalogue::Special the registry alone. TheCatalogue runs them once on first use, after which
 * NodeRegistry exposes one half and FindProcessorOfEntry searches the other. Entries are
 * identified by category and entry name, not by node type, since several entries can share a type.
 */
#include "Tovin/NodeGraph/Registry/SoundGraphRegistry.h"

#include <map>

#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/Registry/SoundNodeBuilding.h"
#include "Tovin/NodeGraph/Registry/ValueNodeEntries.h"
#include "Tovin/NodeGraph/SpecialNodes.h"

namespace Tovin::SoundGraph {

namespace {
    namespace M = NodeMembers;
    using Nodes::Rgba;
    constexpr NodeType Simple = NodeType::Simple, Blueprint = NodeType::Blueprint;
    // Passed as the last argument of Catalogue::Add. It keeps the entry name as written and also
    // makes the processor record that name instead of the type's ShortName.
    constexpr bool Verbatim = true;

    struct Colours {
        glm::vec4 Float = Rgba(147, 226, 74), Int = Rgba(128, 195, 248), Audio = Rgba(102, 204, 163), Wave = Rgba(51, 150, 215),
                  Generator = Rgba(240, 235, 113), Trigger = Rgba(232, 239, 255), Envelope = Rgba(217, 196, 255),
                  Music = Rgba(255, 89, 183), WavePlayer = Rgba(54, 207, 145);
    };

    // The registry and, beside each node-type entry, the processor its nodes compile to.
    struct Catalogue {
        Nodes::NodeCatalogue Registry;
        // The transparent std::less<> at both levels lets FindProcessorOfEntry search with a
        // string_view without building a std::string.
        std::map<std::string, std::map<std::string, EntryProcessor, std::less<>>, std::less<>> Processors;

        // A repeated name keeps its first entry.
        template <typename T>
        void Add(std::string_view category, std::string_view name, const glm::vec4& colour, NodeType kind, bool verbatimName = false)
        {
            auto [entryName, creator] = CreateRegistryEntry<T>(name, colour, kind, verbatimName);
            // Has to run before the next line, which moves entryName away. Both lines use
            // try_emplace under the same key, so a repeated node type entry is ignored in both
            // maps and the pair stays matched. As an example, "Add (Audio)" is verbatim and
            // records that very name, while "SG::Add<float>" records Add<float>'s ShortName.
            Processors[std::string(category)].try_emplace(entryName, EntryProcessor { verbatimName ? name : T::ShortName, T::Inputs, T::Outputs });
            Registry[std::string(category)].try_emplace(std::move(entryName), std::move(creator));
        }
        void Special(std::string_view category, std::string_view identifier, Node* (*create)())
        {
            // No Processors row is written, so looking up a special node's processor gives null.
            // Underscores turn into spaces: "Input_Action" is registered as "Input Action", and
            // that is the name to search for.
            Registry[std::string(category)].try_emplace(Utils::ReplaceAll(std::string(identifier), "_", " "), create);
        }
    };

    void AddBase(Catalogue& c, const Colours& colours)
    {
        c.Special("Base", "Input_Action", &CreateInputActionNode);
        c.Special("Base", "Output_Audio", &CreateOutputAudioNode);
        c.Special("Base", "On_Finished", &CreateOnFinishedNode);
        // Goes through Add, so unlike the three special nodes of this category it has a processor.
        c.Add<M::WavePlayer>("Base", "SG::WavePlayer", colours.WavePlayer, Blueprint);
    }

    void AddMath(Catalogue& c, const Colours& k)
    {
        // The audio variants reuse the float member lists. This entry and the next differ in
        // nothing but their verbatim name, which is therefore what tells their processors apart;
        // renaming an entry here changes the recorded processor name as well.
        c.Add<M::Add<float>>("Math", "Add (Audio)", k.Audio, Simple, Verbatim);
        c.Add<M::Add<float>>("Math", "Add (Float to Audio)", k.Audio, Simple, Verbatim);
        c.Add<M::Add<float>>("Math", "SG::Add<float>", k.Float, Simple);
        c.Add<M::Add<int>>("Math", "SG::Add<int>", k.Int, Simple);
        c.Add<M::Divide<float>>("Math", "SG::Divide<float>", k.Float, Simple);
        c.Add<M::Divide<int>>("Math", "SG::Divide<int>", k.Int, Simple);
        c.Add<M::Log>("Math", "SG::Log", k.Float, Simple);
        c.Add<M::LinearToLogFrequency>("Math", "SG::LinearToLogFrequency", k.Float, Blueprint);
        c.Add<M::FrequencyLogToLinear>("Math", "SG::FrequencyLogToLinear", k.Float, Blueprint);
        c.Add<M::Modulo>("Math", "SG::Modulo", k.Int, Simple);
        c.Add<M::Multiply<float>>("Math", "Multiply (Audio by Float)", k.Audio, Simple, Verbatim);
        c.Add<M::Multiply<float>>("Math", "Multiply (Audio)", k.Audio, Simple, Verbatim);
        c.Add<M::Multiply<float>>("Math", "SG::Multiply<float>", k.Float, Simple);
        c.Add<M::Multiply<int>>("Math", "SG::Multiply<int>", k.Int, Simple);
        c.Add<M::Power>("Math", "SG::Power", k.Float, Simple);
        c.Add<M::Subtract<float>>("Math", "Subtract (Audio)", k.Audio, Simple, Verbatim);
        c.Add<M::Subtract<float>>("Math", "SG::Subtract<float>", k.Float, Simple);
        c.Add<M::Subtract<int>>("Math", "SG::Subtract<int>", k.Int, Simple);
        c.Add<M::MapRange<float>>("Math", "SG::MapRange<float>", k.Float, Blueprint);
        c.Add<M::MapRange<int>>("Math", "SG::MapRange<int>", k.Int, Blueprint);
        c.Add<M::MapRange<float>>("Math", "Map Range (Audio)", k.Audio, Blueprint, Verbatim);
        c.Add<M::Min<float>>("Math", "SG::Min<float>", k.Float, Blueprint);
        c.Add<M::Min<int>>("Math", "SG::Min<int>", k.Int, Blueprint);
        c.Add<M::Min<float>>("Math", "Min (Audio)", k.Audio, Blueprint, Verbatim);
        c.Add<M::Max<float>>("Math", "SG::Max<float>", k.Float, Blueprint);
        c.Add<M::Max<int>>("Math", "SG::Max<int>", k.Int, Blueprint);
        c.Add<M::Max<float>>("Math", "Max (Audio)", k.Audio, Blueprint, Verbatim);
        c.Add<M::Clamp<float>>("Math", "SG::Clamp<float>", k.Float, Blueprint);
        c.Add<M::Clamp<int>>("Math", "SG::Clamp<int>", k.Int, Blueprint);
        c.Add<M::Clamp<float>>("Math", "Clamp (Audio)", k.Audio, Blueprint, Verbatim);
    }

    void AddArray(Catalogue& c, const Colours& k)
    {
        c.Add<M::Get<float>>("Array", "SG::Get<float>", k.Float, Blueprint);
        c.Add<M::Get<int>>("Array", "SG::Get<int>", k.Int, Blueprint);
        // The int64_t variants hold waves, which a name derived from the template argument would
        // not say, hence the verbatim names and the wave colour.
        c.Add<M::Get<int64_t>>("Array", "Get (Wave)", k.Wave, Blueprint, Verbatim);
        c.Add<M::GetRandom<float>>("Array", "SG::GetRandom<float>", k.Float, Blueprint);
        c.Add<M::GetRandom<int>>("Array", "SG::GetRandom<int>", k.Int, Blueprint);
        c.Add<M::GetRandom<int64_t>>("Array", "Get Random (Wave)", k.Wave, Blueprint, Verbatim);
    }

    void AddGeneratorsAndEvents(Catalogue& c, const Colours& k)
    {
        // A category comes into being with the first entry added to it, so this one function can
        // fill three without declaring them. A misspelt category would silently become a new one.
        c.Add<M::Noise>("Generators", "SG::Noise", k.Generator, Blueprint);
        c.Add<M::Sine>("Generators", "SG::Sine", k.Generator, Blueprint);
        c.Add<M::RepeatTrigger>("Trigger", "SG::RepeatTrigger", k.Trigger, Blueprint);
        c.Add<M::TriggerCounter>("Trigger", "SG::TriggerCounter", k.Trigger, Blueprint);
        c.Add<M::DelayedTrigger>("Trigger", "SG::DelayedTrigger", k.Trigger, Blueprint);
        c.Add<M::ADEnvelope>("Envelope", "AD Envelope", k.Envelope, Blueprint, Verbatim);
    }

    void AddMusicAndUtility(Catalogue& c, const Colours& k)
    {
        // Verbatim keeps the lower-case "to" in the entry name.
        c.Add<M::BPMToSeconds>("Music", "BPM to Seconds", k.Music, Blueprint, Verbatim);
        c.Add<M::NoteToFrequency<float>>("Music", "SG::NoteToFrequency<float>", k.Music, Blueprint);
        c.Add<M::NoteToFrequency<int>>("Music", "SG::NoteToFrequency<int>", k.Music, Blueprint);
        c.Add<M::FrequencyToNote>("Music", "SG::FrequencyToNote", k.Music, Blueprint);
        c.Special("Utility", "Comment", &CreateCommentNode);
    }

    const Catalogue& TheCatalogue()
    {
        // Should two of these calls add the same name to one category, the earlier call keeps it.
        // The colours are needed just while filling and go away with the lambda.
        static const Catalogue s_Catalogue = [] {
            const Colours colours;
            Catalogue catalogue;
            AddBase(catalogue, colours);
            AddMath(catalogue, colours);
            AddArray(catalogue, colours);
            AddGeneratorsAndEvents(catalogue, colours);
            AddMusicAndUtility(catalogue, colours);
            return catalogue;
        }();
        return s_Catalogue;
    }
}

const Nodes::NodeCatalogue& NodeRegistry() { return TheCatalogue().Registry; }

// Expects the finished entry name, such as "Add (Audio)", not the "SG::" form passed to Add. The
// result points into a map that is const once built, so it stays valid as long as the catalogue
// does.
const EntryProcessor* FindProcessorOfEntry(std::string_view category, std::string_view registryName)
{
    const auto& processors = TheCatalogue().Processors;
    auto entries = processors.find(category);
    // "Utility" ends here, because its one entry is special and never created a Processors
    // category. "Input Action" in "Base" gets past this check, thanks to the wave player's row,
    // and comes out null at the second lookup.
    if (entries == processors.end())
        return nullptr;
    auto entry = entries->second.find(registryName);
    return entry != entries->second.end() ? &entry->second : nullptr;
}

} // namespace Tovin::SoundGraph
