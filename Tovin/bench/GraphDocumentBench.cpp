/*
 * Times the reading of graph documents and the spawning of their nodes, each against a leaner
 * hand-written form of the same work. The document texts are function-local statics fetched before
 * the timed loops, so both sides of a pair read the same bytes and building them isn't counted.
 * ReadThroughHashMap is the leaner form of the animation reader, and its result is compared with
 * the real reader's before it is timed.
 */
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/GraphValueYAML.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphDocument.h"
#include "Tovin/Editor/NodeGraphEditor/GraphNodeReconstruction.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphDocument.h"
#include "Tovin/NodeGraph/DefaultGraphSerializer.h"
#include "Tovin/NodeGraph/GraphDocumentFields.h"
#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/AnimationNodeBuilding.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

using namespace Tovin;

namespace {

// A motion document of 2,000 trigger nodes, four pins each, with their pins numbered.
const std::string& MotionDocument()
{
    // The lambda runs once, at the first call; later calls return the stored text.
    static const std::string s_Text = [] {
        Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
        for (int i = 0; i < 2000; i++) {
            Node* node = Nodes::SpawnNodeStatic(MotionGraph::GraphNodeRegistry(), "Trigger", "Bool Trigger");
            // The list holds pointers to the two pin vectors, so neither is copied.
            for (auto* pins : { &node->Inputs, &node->Outputs })
                for (Pin* pin : *pins)
                    pin->ID = UUID();
            // Graph 0 is written under the key "0", which is where the baseline looks for the
            // nodes.
            asset->Nodes[0].push_back(node);
        }
        return SerializeToYAML(asset);
    }();
    return s_Text;
}

// The parse and the pin values' decoding alone.
void GraphDocumentRead_Baseline(benchmark::State& state)
{
    const std::string& text = MotionDocument();
    for (auto _ : state) {
        const YAML::Node root = YAML::Load(text);
        size_t decoded = 0;
        // These keys must match the document's layout. A missing key on a const node gives an
        // empty sequence, not an error, so after a rename the loops would find nothing and only
        // the parse would be timed.
        for (const YAML::Node& node : root["0"]["Nodes"]) {
            for (const char* side : { "Inputs", "Outputs" }) {
                for (const YAML::Node& pin : node[side]) {
                    GraphValue::Value value;
                    // Each decoded value adds 1: 2,000 nodes with four pins each make 8,000 when
                    // all of them decode.
                    decoded += YAML::convert<GraphValue::Value>::decode(pin["Value"], value);
                }
            }
        }
        benchmark::DoNotOptimize(decoded);
    }
}

// Reads the same text into a new asset each time, so this also pays for building the nodes and
// pins that the baseline leaves out.
void GraphDocumentRead_Subject(benchmark::State& state)
{
    const std::string& text = MotionDocument();
    for (auto _ : state) {
        Ref<MotionGraphAsset> asset;
        benchmark::DoNotOptimize(DeserializeFromYAML(text, "bench.tmograph", asset));
    }
    state.SetLabel("limit=2");
}

namespace R = AnimationGraph::Reflected;
using Nodes::MembersOf;

// The node types the main animation registry describes, one entry each.
const std::vector<Nodes::NodeMembers>& MainAnimationTypes()
{
    // Has to keep step with the main registry: a type that is registered there but absent here
    // would make the subject spawn more nodes than the baseline.
    static const std::vector<Nodes::NodeMembers> s_Types = {
        MembersOf<R::AnimationPlayer>(), MembersOf<R::SampleAnimation>(), MembersOf<R::StateMachine>(), MembersOf<R::Get<float>>(),
        MembersOf<R::Get<int>>(), MembersOf<R::Get<int64_t>>(), MembersOf<R::GetRandom<int64_t>>(), MembersOf<R::BlendSpace>(),
        MembersOf<R::ConditionalBlend>(), MembersOf<R::OneShot>(), MembersOf<R::PoseBlend>(), MembersOf<R::RangedBlend>(),
        MembersOf<R::AimIK>(), MembersOf<R::LimbIK>(), MembersOf<R::CheckEqual<float>>(), MembersOf<R::CheckEqual<int>>(),
        MembersOf<R::CheckNotEqual<float>>(), MembersOf<R::CheckNotEqual<int>>(), MembersOf<R::CheckLess<float>>(),
        MembersOf<R::CheckLess<int>>(), MembersOf<R::CheckLessEqual<float>>(), MembersOf<R::CheckLessEqual<int>>(),
        MembersOf<R::CheckGreater<float>>(), MembersOf<R::CheckGreater<int>>(), MembersOf<R::CheckGreaterEqual<float>>(),
        MembersOf<R::CheckGreaterEqual<int>>(), MembersOf<R::And>(), MembersOf<R::Or>(), MembersOf<R::Not>(), MembersOf<R::Add<float>>(),
        MembersOf<R::Add<int>>(), MembersOf<R::Clamp<float>>(), MembersOf<R::Clamp<int>>(), MembersOf<R::Divide<float>>(),
        MembersOf<R::Divide<int>>(), MembersOf<R::Log>(), MembersOf<R::MakeVec3>(), MembersOf<R::MapRange<float>>(),
        MembersOf<R::MapRange<int>>(), MembersOf<R::Max<float>>(), MembersOf<R::Max<int>>(), MembersOf<R::Min<float>>(),
        MembersOf<R::Min<int>>(), MembersOf<R::Modulo>(), MembersOf<R::Multiply<float>>(), MembersOf<R::Multiply<int>>(),
        MembersOf<R::Power>(), MembersOf<R::SplitVec3>(), MembersOf<R::Subtract<float>>(), MembersOf<R::Subtract<int>>(),
        MembersOf<R::BoolTrigger>(),
    };
    return s_Types;
}

// The same nodes built from their types, without the registry's look-ups and creators.
void AnimationCatalogueSpawn_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        for (const Nodes::NodeMembers& type : MainAnimationTypes()) {
            // BuildNode hands over a raw pointer. The unique_ptr deletes the node within the
            // iteration, so both sides time destruction as well as building.
            std::unique_ptr<Node> node(AnimationGraph::BuildNode(type));
            // One fixed category serves for all types, since only the cost of assigning it matters
            // and the node is dropped at once.
            node->Category = "Math";
            benchmark::DoNotOptimize(node.get());
        }
    }
}

// Every described entry of the main registry through SpawnNodeStatic.
void AnimationCatalogueSpawn_Subject(benchmark::State& state)
{
    // The keys are collected before timing, so the loop pays for looking an entry up by category
    // and name but not for walking the registry. Comment, Event and Output are left out because
    // the baseline's type list has no counterpart for them.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [category, names] : AnimationGraph::AnimationGraphNodeRegistry())
        for (const auto& [name, creator] : names)
            if (name != "Comment" && name != "Event" && name != "Output")
                entries.emplace_back(category, name);
    for (auto _ : state) {
        for (const auto& [category, name] : entries) {
            std::unique_ptr<Node> node(Nodes::SpawnNodeStatic(AnimationGraph::AnimationGraphNodeRegistry(), category, name));
            benchmark::DoNotOptimize(node.get());
        }
    }
    state.SetLabel("limit=3");
}

// The editor tests' document of one node of every main entry, the blend-space vertex and the state-machine
// entries, with their sub-graphs and links.
const std::string& EveryEntryDocument()
{
    static const std::string s_Text = [] {
        // The path hangs on the TV_TESTS_DIR macro. A file that can't be opened gives an empty
        // text here, not an error.
        std::ifstream file(std::string(TV_TESTS_DIR) + "/Editor/data/EveryEntry.tanimgraph");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }();
    return s_Text;
}

// (category, display name) -> creator of the four registries, in one hash map built once.
const std::unordered_map<std::string, Nodes::NodeCreator>& CreatorsByKey()
{
    static const std::unordered_map<std::string, Nodes::NodeCreator> s_Creators = [] {
        // Category and name are joined by a line break, so that "ab" + "c" and "a" + "bc" stay
        // different keys. emplace keeps the first entry, so if two registries share a key, the one
        // earlier in the list wins.
        std::unordered_map<std::string, Nodes::NodeCreator> creators;
        for (const Nodes::NodeCatalogue* registry :
             { &AnimationGraph::AnimationGraphNodeRegistry(), &AnimationGraph::BlendSpaceNodeRegistry(),
               &AnimationGraph::StateMachineNodeRegistry(), &AnimationGraph::TransitionGraphNodeRegistry() })
            for (const auto& [category, names] : *registry)
                for (const auto& [name, creator] : names)
                    creators.emplace(category + '\n' + name, creator);
        return creators;
    }();
    return s_Creators;
}

// The document reader's steps with the catalogue nodes made through the hash map: comments, property nodes
// and the state machines' nodes (which take their transition pins from the file) go the reader's own way.
bool ReadThroughHashMap(const std::string& text, AnimationGraphAsset& asset)
{
    YAML::Node root;
    // Text that doesn't parse ends the read before the asset has been touched.
    if (!GraphDocumentFields::Parse(text, root))
        return false;
    // The asset's own fields are filled first, because the factory below is made from the asset
    // and is what constructs the property nodes.
    asset.Mesh = GraphDocumentFields::Read<uint64_t>(root, "Mesh", 0);
    asset.GraphInputs = GraphDocumentFields::ReadPropertySet(root, "GraphInputs");
    asset.GraphOutputs = GraphDocumentFields::ReadPropertySet(root, "GraphOutputs");
    asset.LocalVariables = GraphDocumentFields::ReadPropertySet(root, "LocalVariables");
    using Factory = DefaultGraphSerializer::DeserializationFactory;
    Factory factory = AnimationGraph::MakeDeserializationFactory(asset);
    // The capture copies the original function before the assignment replaces it. Calling
    // factory.ConstructNode from inside the lambda instead would call the lambda itself without
    // end.
    factory.ConstructNode = [general = factory.ConstructNode](const Factory::NodeCandidate& candidate, const Factory::Candidates& inputs,
                                                              const Factory::Candidates& outputs) -> Node* {
        if (candidate.Type != NodeType::Comment && candidate.Category != "StateMachine") {
            // The key must be joined exactly as in CreatorsByKey. A miss is no failure: the
            // candidate falls through to the original function.
            auto creator = CreatorsByKey().find(candidate.Category + '\n' + candidate.Name);
            if (creator != CreatorsByKey().end()) {
                Node* node = creator->second();
                // The document's category and description are put on the node by hand, as the
                // creator is called without the candidate.
                node->Category = candidate.Category;
                node->Description = candidate.Description;
                return node;
            }
        }
        return general(candidate, inputs, outputs);
    };
    for (const auto& entry : root) {
        const std::string key = entry.first.as<std::string>();
        // The root map mixes named fields with graphs keyed by number. "Mesh" starts with a letter
        // and is skipped, while "0" passes and is read as a graph id.
        if (key.empty() || key[0] < '0' || key[0] > '9')
            continue;
        const UUID id = entry.first.as<uint64_t>();
        // Indexing by id creates the graph's entry, so a graph without nodes or links still gets
        // its empty lists.
        DefaultGraphSerializer::TryLoadNodes(entry.second, asset.Nodes[id], factory);
        DefaultGraphSerializer::TryLoadLinks(entry.second, asset.Links[id]);
        asset.GraphState[id] = GraphDocumentFields::Read<std::string>(entry.second, "GraphState", "");
    }
    return true;
}

void AnimationDocumentRead_Baseline(benchmark::State& state)
{
    const std::string& text = EveryEntryDocument();
    // The same nodes as the reader's, or the figure compares different work.
    Ref<AnimationGraphAsset> read, hashed = Ref<AnimationGraphAsset>::Create();
    // The order of the tests matters: the first fills `read` and the second fills `hashed`, and
    // only then are both written back to text and compared. It also builds the creator map, so the
    // timed loop doesn't pay for that.
    if (!DeserializeFromYAML(text, "EveryEntry.tanimgraph", read) || !ReadThroughHashMap(text, *hashed)
        || SerializeToYAML(read) != SerializeToYAML(hashed)) {
        state.SkipWithError("the hash-map read differs from the document reader's");
        return;
    }
    // A new asset for each pass, so nodes never pile up from one read to the next.
    for (auto _ : state) {
        Ref<AnimationGraphAsset> asset = Ref<AnimationGraphAsset>::Create();
        benchmark::DoNotOptimize(ReadThroughHashMap(text, *asset));
    }
}

void AnimationDocumentRead_Subject(benchmark::State& state)
{
    // The same text as the baseline's, so the ratio shows what the reader costs beyond direct hash
    // look-ups.
    const std::string& text = EveryEntryDocument();
    for (auto _ : state) {
        Ref<AnimationGraphAsset> asset;
        benchmark::DoNotOptimize(DeserializeFromYAML(text, "EveryEntry.tanimgraph", asset));
    }
    state.SetLabel("limit=1.5");
}

} // namespace

// Both halves of a pair share the prefix before the slash, so one filter selects them together.
BENCHMARK(AnimationDocumentRead_Baseline)->Name("AnimationDocumentRead/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(AnimationDocumentRead_Subject)->Name("AnimationDocumentRead/Subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(AnimationCatalogueSpawn_Baseline)->Name("AnimationCatalogueSpawn/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(AnimationCatalogueSpawn_Subject)->Name("AnimationCatalogueSpawn/Subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(GraphDocumentRead_Baseline)->Name("GraphDocumentRead/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(GraphDocumentRead_Subject)->Name("GraphDocumentRead/Subject")->Unit(benchmark::kMillisecond);
