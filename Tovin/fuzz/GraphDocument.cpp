// The graph documents: the first byte picks the reader (0 animation graph, 1 motion graph, 2 sound graph),
// the rest is the document. No input may raise out of a reader, and what one reads is written and must
// read again. An animation or motion graph read is then repaired and compiled as a load does, where only a
// std::exception may come out (the load logs it); a sound graph read is compiled, which raises nothing and
// gives either a compiled graph or its problems.
#include <cstdlib>
#include <memory>

#include "Support/FuzzTarget.h"
#include "Tovin/SoundGraph/SoundGraphCompiler.h"
#include "Tovin/SoundGraph/SoundGraphSerializer.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphDocument.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphNodeEditorModel.h"
#include "Tovin/Editor/NodeGraphEditor/GraphAssetFileRoad.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphDocument.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphNodeEditorModel.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

namespace Tovin::Fuzzing {

namespace {
    // Run takes the first byte modulo 3 and hands the remaining text to ReadGraph, instantiated
    // with an asset and a model type, or to ReadSound. A document that its reader refuses ends the
    // run quietly, while a rewritten document that is refused on the second read aborts the
    // process. s_Sound is shared state: Setup has to create it before Run reaches ReadSound, which
    // dereferences it without a check. WriteSeeds puts the same selector byte in front of its
    // documents, so each seed goes to the reader it was written for.
    std::unique_ptr<SoundGraphGraphSerializer> s_Sound;

    template <typename TAsset, typename TModel>
    void ReadGraph(const std::string& text)
    {
        Ref<TAsset> asset;
        // Both reads stand outside the try, so an exception from either leaves ReadGraph instead
        // of being swallowed like those of the compile below.
        if (!DeserializeFromYAML(text, "fuzz", asset))
            return;
        Ref<TAsset> again;
        // The second read gets what the writer made of the first asset. Only its success is
        // tested; the two assets are not compared.
        if (!DeserializeFromYAML(SerializeToYAML(asset), "fuzz", again))
            std::abort();
        try {
            // The model is built inside the try as well, so a std::exception from its constructor
            // is as acceptable as one from the compile. An exception of any other type still
            // escapes.
            TModel model(asset);
            GraphAssetFileRoad::CompileOnLoad(model);
        } catch (const std::exception&) {
        }
    }

    void ReadSound(const std::string& text)
    {
        Ref<SoundGraphAsset> asset;
        if (!s_Sound->DeserializeFromYAML(text, asset))
            return;
        Ref<SoundGraphAsset> again;
        if (!s_Sound->DeserializeFromYAML(s_Sound->SerializeToYAML(asset), again))
            std::abort();
        const SoundGraph::CompileResult result = SoundGraph::CompileDocument(*asset, "fuzz");
        // The ! binds before the ==, so this compares "nothing compiled" with "no problems" and
        // aborts when the two agree. No graph and 0 problems is true == true and aborts, as does a
        // graph with 2 problems (false == false); no graph with 2 problems passes.
        if (!result.Compiled == result.Problems.empty())
            std::abort();
    }

    // The selector is a byte value and not a digit: 1 becomes the byte 0x01, which the modulo in
    // Run leaves at 1.
    std::string WithSelector(char selector, const std::string& text) { return std::string(1, selector) + text; }

    // A motion document holding one node of every entry of the four registries, pins numbered.
    std::string EveryMotionEntry()
    {
        Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
        asset->Model = 3;
        for (const Nodes::NodeCatalogue* registry : { &MotionGraph::GraphNodeRegistry(), &MotionGraph::StateMachineNodeRegistry(),
                                                      &MotionGraph::TransitionGraphNodeRegistry(), &MotionGraph::BlendSpaceNodeRegistry() }) {
            for (const auto& [category, entries] : *registry) {
                for (const auto& [name, creator] : entries) {
                    Node* node = Nodes::SpawnNodeStatic(*registry, category, name);
                    for (auto* pins : { &node->Inputs, &node->Outputs }) {
                        for (Pin* pin : *pins) {
                            pin->ID = UUID();
                            pin->NodeID = node->ID;
                        }
                    }
                    // Nodes of all four registries land under the one key 0, whichever kind of
                    // graph their registry serves.
                    asset->Nodes[0].push_back(node);
                }
            }
        }
        // Indexing alone is enough to create an empty link list under key 0, so the graph has an
        // entry in Links as well as in Nodes.
        asset->Links[0];
        return SerializeToYAML(asset);
    }
}

void Setup() { s_Sound = std::make_unique<SoundGraphGraphSerializer>(); }

void Run(std::span<const uint8_t> input)
{
    // Without a first byte there is no selector, and both subspan(1) and input[0] would be out of
    // range.
    if (input.empty())
        return;
    const std::string text(AsText(input.subspan(1)));
    // The modulo gives every byte value a reader: 0, 3 and 255 pick the animation graph, 1 and 4
    // the motion graph, and the default case takes the remainder 2.
    switch (input[0] % 3) {
    case 0: ReadGraph<AnimationGraphAsset, AnimationGraphNodeEditorModel>(text); break;
    case 1: ReadGraph<MotionGraphAsset, MotionGraphNodeEditorModel>(text); break;
    default: ReadSound(text); break;
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    // One node list serves both graph kinds: as it stands for the motion reader, and with a
    // top-level Mesh key put in front for the animation reader.
    const std::string nodes = ReadFixture("Tovin/tests/NodeGraph/data/NodeFormat.yaml");
    seeds.Add("motion-nodes.yaml", WithSelector(1, nodes));
    seeds.Add("animation-nodes.yaml", WithSelector(0, "Mesh: 5\n" + nodes));
    seeds.Add("speed-arm.yaml", WithSelector(1, ReadFixture("Tovin/tests/Editor/data/SpeedArm.tmograph")));
    seeds.Add("cycle.yaml", WithSelector(1, ReadFixture("Tovin/tests/Editor/data/Cycle.tmograph")));
    seeds.Add("motion-entries.yaml", WithSelector(1, EveryMotionEntry()));
    seeds.Add("animation-entries.yaml", WithSelector(0, ReadFixture("Tovin/tests/Editor/data/EveryEntry.tanimgraph")));
    seeds.Add("sound.yaml", WithSelector(2, ReadFixture("Tovin/tests/SoundGraph/data/Walk.sound_graph")));
    seeds.Add("voice.yaml", WithSelector(2, ReadFixture("Tovin/tests/SoundGraph/data/Voice.sound_graph")));
    // Graph 0 holds a state machine node, graph 1 a transition and a blend space without any pin
    // lists. The link is stored in graph 1 but starts at pin 2, which belongs to the node in graph
    // 0, and ends at pin 4 of the transition.
    seeds.Add("motion-graphs.yaml",
              WithSelector(1, "Model: 3\n0:\n  Nodes:\n    - {ID: 1, Category: Motion, Name: State Machine, Inputs: [], Outputs: [{ID: 2, "
                              "Name: joint States A, Type: JointStates, Storage: Value, Value: {Type: int64, Value: 0}}]}\n"
                              "  Links: []\n  GraphState: ''\n1:\n  Nodes:\n    - {ID: 3, Category: StateMachine, Name: Transition, "
                              "Inputs: [{ID: 4, Name: Transition, Type: Flow}], Outputs: []}\n    - {ID: 5, Category: Blend, Name: Blend Space, "
                              "Scale: [1, 2], ShowDetails: true}\n  Links: [{ID: 6, StartPinID: 2, EndPinID: 4}]\n"
                              "GraphInputs: {Type: Object, Value: {ClassName: PropertySet, Members: {Speed: {Type: float, Value: 1}}}}\n"));
}

} // namespace Tovin::Fuzzing
