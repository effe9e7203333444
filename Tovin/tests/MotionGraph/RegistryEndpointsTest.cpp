#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/MotionGraph/NodeProcessor.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

using namespace Tovin;

namespace {

// Entries made by fixed code rather than from a node type's members.
const std::set<std::string> SpecialEntries = { "Comment", "Event", "Output" };
// Node types the stand-in catalogue still makes.
const std::set<std::string> StandInEntries = { "Rest Pose", "Current Pose", "Stored Pose", "Policy Inference Node", "State Machine",
                                               "State", "Quick State", "Blend Space", "Blend Space Vertex", "LimbIK",
                                               "Set Joint Rotation", "Min Jerk Curve", "Bool Trigger" };

std::string WithoutBlanks(std::string text)
{
    std::erase(text, ' ');
    return text;
}

// Each pin of the design node names an endpoint of the processor, and each endpoint has its pin.
void ExpectSameEndpoints(const Node& node, const MotionGraph::NodeProcessor& processor)
{
    std::set<uint32_t> inputs, outputs;
    for (const Pin* pin : node.Inputs) {
        const Identifier id(WithoutBlanks(pin->Name));
        inputs.insert(id.GetHash());
        EXPECT_TRUE(processor.Streams.InStreams.contains(id) || processor.InEvents.contains(id)) << "input " << pin->Name;
    }
    for (const Pin* pin : node.Outputs) {
        const Identifier id(WithoutBlanks(pin->Name));
        outputs.insert(id.GetHash());
        EXPECT_TRUE(processor.Streams.OutStreams.contains(id) || processor.OutEvents.contains(id)) << "output " << pin->Name;
    }
    for (const auto& [key, view] : processor.Streams.InStreams)
        EXPECT_TRUE(inputs.contains(key.ID.GetHash())) << "in-stream " << key.Text;
    for (const auto& [id, event] : processor.InEvents)
        EXPECT_TRUE(inputs.contains(id.GetHash())) << "input event " << id.GetHash();
    for (const auto& [key, view] : processor.Streams.OutStreams)
        EXPECT_TRUE(outputs.contains(key.ID.GetHash())) << "out-stream " << key.Text;
    for (const auto& [id, event] : processor.OutEvents)
        EXPECT_TRUE(outputs.contains(id.GetHash())) << "output event " << id.GetHash();
}

} // namespace

// Every described entry is a node type of the factory, and the processor it makes registers exactly the
// endpoints the design node has pins for.
TEST(MotionGraphRegistryEndpoints, EveryDescribedEntryMatchesItsProcessor)
{
    size_t checked = 0;
    for (const Nodes::NodeCatalogue* registry : { &MotionGraph::GraphNodeRegistry(), &MotionGraph::StateMachineNodeRegistry(),
                                                  &MotionGraph::TransitionGraphNodeRegistry(), &MotionGraph::BlendSpaceNodeRegistry() }) {
        for (const auto& [category, entries] : *registry) {
            for (const auto& [name, creator] : entries) {
                if (SpecialEntries.contains(name) || StandInEntries.contains(name))
                    continue;
                SCOPED_TRACE(category + " / " + name);
                ASSERT_TRUE(MotionGraph::Factory::Contains(Identifier(name)));
                const std::unique_ptr<Node> node(creator());
                const std::unique_ptr<MotionGraph::NodeProcessor> processor(
                    MotionGraph::Factory::Registry.at(Identifier(name))(UUID(1), 0, 0));
                ASSERT_TRUE(processor);
                ExpectSameEndpoints(*node, *processor);
                checked++;
            }
        }
    }
    EXPECT_EQ(checked, 78u);
}
