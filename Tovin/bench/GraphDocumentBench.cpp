#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/GraphValueYAML.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphDocument.h"
#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

using namespace Tovin;

namespace {

// A motion document of 2,000 trigger nodes, four pins each, with their pins numbered.
const std::string& MotionDocument()
{
    static const std::string s_Text = [] {
        Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
        for (int i = 0; i < 2000; i++) {
            Node* node = Nodes::SpawnNodeStatic(MotionGraph::GraphNodeRegistry(), "Trigger", "Bool Trigger");
            for (auto* pins : { &node->Inputs, &node->Outputs })
                for (Pin* pin : *pins)
                    pin->ID = UUID();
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
        for (const YAML::Node& node : root["0"]["Nodes"]) {
            for (const char* side : { "Inputs", "Outputs" }) {
                for (const YAML::Node& pin : node[side]) {
                    GraphValue::Value value;
                    decoded += YAML::convert<GraphValue::Value>::decode(pin["Value"], value);
                }
            }
        }
        benchmark::DoNotOptimize(decoded);
    }
}

void GraphDocumentRead_Subject(benchmark::State& state)
{
    const std::string& text = MotionDocument();
    for (auto _ : state) {
        Ref<MotionGraphAsset> asset;
        benchmark::DoNotOptimize(DeserializeFromYAML(text, "bench.tmograph", asset));
    }
    state.SetLabel("limit=2");
}

} // namespace

BENCHMARK(GraphDocumentRead_Baseline)->Name("GraphDocumentRead/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(GraphDocumentRead_Subject)->Name("GraphDocumentRead/Subject")->Unit(benchmark::kMillisecond);
