/*
 * Compares a node's pins with a processor's endpoints in both directions: each pin must match a
 * stream or event on its side, then each stream and event must have a pin. The checks are EXPECT
 * and not ASSERT, so one mismatch does not hide the next.
 */
#pragma once

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Tovin/NodeGraph/Node.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/ProcessorBase.h"

namespace Tovin::Testing {

// Each pin of the design node names an endpoint of the processor (pin names without their blanks), and each
// endpoint of the processor has its pin.
inline void ExpectSameEndpoints(const Node& node, const NodeGraph::ProcessorBase& processor)
{
    // Takes the name by value because the blanks are erased in place: "Blend Weight" becomes
    // "BlendWeight".
    auto key = [](std::string name) {
        std::erase(name, ' ');
        return Identifier(name);
    };
    // Filled by the two pin loops and looked up by the endpoint loops after them, so the pin loops
    // have to run first.
    std::set<uint32_t> inputs, outputs;
    for (const Pin* pin : node.Inputs) {
        const Identifier id = key(pin->Name);
        inputs.insert(id.GetHash());
        EXPECT_TRUE(processor.Streams.InStreams.contains(id) || processor.InEvents.contains(id)) << "input " << pin->Name;
    }
    for (const Pin* pin : node.Outputs) {
        const Identifier id = key(pin->Name);
        outputs.insert(id.GetHash());
        EXPECT_TRUE(processor.Streams.OutStreams.contains(id) || processor.OutEvents.contains(id)) << "output " << pin->Name;
    }
    for (const auto& [endpoint, view] : processor.Streams.InStreams)
        EXPECT_TRUE(inputs.contains(endpoint.ID.GetHash())) << "in-stream " << endpoint.Text;
    for (const auto& [id, event] : processor.InEvents)
        EXPECT_TRUE(inputs.contains(id.GetHash())) << "input event " << id.GetHash();
    for (const auto& [endpoint, view] : processor.Streams.OutStreams)
        EXPECT_TRUE(outputs.contains(endpoint.ID.GetHash())) << "out-stream " << endpoint.Text;
    for (const auto& [id, event] : processor.OutEvents)
        EXPECT_TRUE(outputs.contains(id.GetHash())) << "output event " << id.GetHash();
}

} // namespace Tovin::Testing
