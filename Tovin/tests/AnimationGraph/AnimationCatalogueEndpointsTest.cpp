#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Support/ProcessorEndpoints.h"
#include "Tovin/AnimationGraph/Factory.h"
#include "Tovin/AnimationGraph/NodeProcessor.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"

using namespace Tovin;

// The design catalogue and the runtime name node types alike: every processor the factory makes is an entry
// of the four registries, and it registers exactly the endpoints the entry's design node has pins for (the
// pin names are the member names the processor registers), and every entry has its processor: the 55 node
// types. The transition is no entry: the editor makes it when it links two states.
TEST(AnimationCatalogueEndpoints, EveryProcessorIsAnEntryWithItsPins)
{
    const std::set<std::string> special = { "Comment", "Event", "Output" };
    std::set<uint32_t> entries, compared;
    for (const Nodes::NodeCatalogue* registry :
         { &AnimationGraph::AnimationGraphNodeRegistry(), &AnimationGraph::StateMachineNodeRegistry(),
           &AnimationGraph::TransitionGraphNodeRegistry(), &AnimationGraph::BlendSpaceNodeRegistry() }) {
        for (const auto& [category, names] : *registry) {
            for (const auto& [name, creator] : names) {
                if (special.contains(name))
                    continue;
                const Identifier type(name);
                entries.insert(type.GetHash());
                SCOPED_TRACE(category + " / " + name);
                ASSERT_TRUE(AnimationGraph::Factory::Contains(type)) << "no processor";
                const std::unique_ptr<Node> node(creator());
                const std::unique_ptr<AnimationGraph::NodeProcessor> processor(AnimationGraph::Factory::Registry.at(type)(UUID(1), 3));
                ASSERT_TRUE(processor);
                Testing::ExpectSameEndpoints(*node, *processor);
                compared.insert(type.GetHash());
            }
        }
    }
    {
        SCOPED_TRACE("Transition");
        const Identifier type("Transition");
        const std::unique_ptr<Node> node(AnimationGraph::CreateTransitionNode());
        const std::unique_ptr<AnimationGraph::NodeProcessor> processor(AnimationGraph::Factory::Registry.at(type)(UUID(1), 3));
        Testing::ExpectSameEndpoints(*node, *processor);
        entries.insert(type.GetHash());
        compared.insert(type.GetHash());
    }
    for (const auto& [type, creator] : AnimationGraph::Factory::Registry)
        EXPECT_TRUE(entries.contains(type.GetHash())) << "processor " << type.GetHash() << " has no catalogue entry";
    EXPECT_EQ(compared.size(), AnimationGraph::Factory::Registry.size());
    EXPECT_EQ(compared.size(), 55u);
}
