/*
 * Compares building two graph nodes by hand with spawning them from the registry by category and
 * name. The hand-written makers return a raw pointer that the caller owns, and both timing loops
 * wrap the node in a unique_ptr inside the iteration, so deleting it is timed along with building
 * it. The two sides of a pair share a benchmark name and differ in the suffix Baseline or Subject.
 */
#include <memory>
#include <iterator>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

using namespace Tovin;

namespace {

// The node a registry entry makes, built by hand: its pins copied from the default pins and named.
Node* MapRangeByHand()
{
    // Scales byte colour channels to the range 0 to 1, for example 147 / 255 is about 0.58.
    auto* node = new MotionGraph::Types::Node("Map Range (Float)", glm::vec4(147.0f, 226.0f, 74.0f, 255.0f) * (1.0f / 255.0f));
    node->Description = node->Name;
    for (const char* name : { "Value", "In Range Min", "In Range Max", "Out Range Min", "Out Range Max" })
        node->Inputs.push_back(MotionGraph::CreatePinOfType(3, name));
    // Added last on purpose: the default for this pin is set below through back().
    node->Inputs.push_back(MotionGraph::CreatePinOfType(1, "Clamped"));
    node->Outputs.push_back(MotionGraph::CreatePinOfType(3, "Value"));
    for (Pin* pin : node->Outputs)
        pin->Kind = EPinKind::Output;
    // Gives all six inputs a float zero first, then the line after the loop replaces the last one
    // with a bool. Swapping the two steps would leave Clamped with a float value.
    for (Pin* pin : node->Inputs) {
        pin->Storage = EPinStorage::Value;
        pin->Value = GraphValue::Value(0.0f);
    }
    node->Inputs.back()->Value = GraphValue::Value(false);
    return node;
}

// Ranged Blend by hand: 12 inputs with their defaults, 5 outputs.
Node* RangedBlendByHand()
{
    using GraphValue::Value;
    auto* node = new MotionGraph::Types::Node("Ranged Blend", glm::vec4(1.0f, 1.0f, 0.0f, 1.0f));
    node->Description = node->Name;
    // The casts and suffixes choose the stored type: int64_t(0) makes a 64-bit integer value where
    // a bare 0 would be an int, and 1.0f makes a float, not a double.
    const std::pair<const char*, Value> inputs[] = {
        { "Motion A", Value(int64_t(0)) }, { "Motion B", Value(int64_t(0)) }, { "Playback Speed A", Value(1.0f) },
        { "Offset A", Value(0.0f) },       { "Loop A", Value(true) },         { "Playback Speed B", Value(1.0f) },
        { "Offset B", Value(0.0f) },       { "Loop B", Value(true) },         { "Synchronize", Value(true) },
        { "Range A", Value(0.0f) },        { "Range B", Value(1.0f) },        { "Value", Value(0.0f) },
    };
    // Runs parallel to the inputs above and is read by the same index, so both need 12 entries in
    // the same order. Index 4, for example, pairs Loop A and its default true with type 1.
    const int types[] = { 5, 5, 3, 3, 1, 3, 3, 1, 1, 3, 3, 3 };
    for (size_t i = 0; i < std::size(inputs); i++) {
        Pin* pin = MotionGraph::CreatePinOfType(types[i], inputs[i].first);
        pin->Value = inputs[i].second;
        node->Inputs.push_back(pin);
    }
    for (const char* name : { "On Finish A", "On Loop A", "On Finish B", "On Loop B" })
        node->Outputs.push_back(MotionGraph::CreatePinOfType(0, name));
    node->Outputs.push_back(MotionGraph::CreatePinOfType(8, "Joint States"));
    for (Pin* pin : node->Outputs)
        pin->Kind = EPinKind::Output;
    return node;
}

void ByHand(benchmark::State& state, Node* (*make)(), const char* category)
{
    for (auto _ : state) {
        std::unique_ptr<Node> node(make());
        // The makers leave the category unset, so it is assigned here, within the timed work.
        node->Category = category;
        benchmark::DoNotOptimize(node.get());
    }
}

// The entry's description: names split at their capitals, two table look-ups per pin.
void FromRegistry(benchmark::State& state, const char* category, const char* name)
{
    // Fetched before the loop, so whatever the first call costs stays out of the measured time.
    const Nodes::NodeCatalogue& registry = MotionGraph::GraphNodeRegistry();
    for (auto _ : state) {
        std::unique_ptr<Node> node(Nodes::SpawnNodeStatic(registry, category, name));
        benchmark::DoNotOptimize(node.get());
    }
    state.SetLabel("limit=2");
}

} // namespace

BENCHMARK_CAPTURE(ByHand, MapRange, &MapRangeByHand, "Math")->Name("MotionGraphRegistrySpawn/Baseline");
BENCHMARK_CAPTURE(FromRegistry, MapRange, "Math", "Map Range (Float)")->Name("MotionGraphRegistrySpawn/Subject");
// 17 pins, 12 of them with table defaults.
BENCHMARK_CAPTURE(ByHand, RangedBlend, &RangedBlendByHand, "Blend")->Name("MotionGraphRegistryRangedBlend/Baseline");
BENCHMARK_CAPTURE(FromRegistry, RangedBlend, "Blend", "Ranged Blend")->Name("MotionGraphRegistryRangedBlend/Subject");
