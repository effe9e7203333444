/*
 * Builds a small voice graph, then counts allocations while it is driven as the processing thread
 * would drive it: play event, input values, 4800 frames and one dispatch. Building and Init come
 * before the count and may allocate.
 */
#include <gtest/gtest.h>

#include "Support/CountingAllocator.h"
#include "Support/SoundGraphFixtures.h"
#include "Tovin/SoundGraph/SoundGraph.h"

using namespace Tovin;
using LiveGraph = Tovin::SoundGraph::SoundGraph;

// The processing thread's calls allocate nothing: frames with a ramp running, events fired and posted to the
// host, input values sent and the queues drained.
TEST(SoundGraphAllocation, ProcessingAllocatesNothing)
{
    Ref<SoundGraph::Prototype> prototype = Testing::VoicePrototype();
    prototype->Inputs = {Testing::SoundEndpoint("Pitch", 440.0f), Testing::SoundEndpoint("Count", int32_t(1))};
    prototype->Connections.push_back(Testing::SoundConnection(2, 0, "Pitch", 1, "Frequency"));
    prototype->Connections.push_back(Testing::SoundConnection(5, 2, "OnComplete", 0, "OnFinished"));
    // A short decay lets the voice finish within the 4800 frames, so OnFinished reaches the
    // dispatch below.
    prototype->Nodes[1].DefaultValues[1] = Testing::SoundEndpoint("DecayTime", 0.01f);
    Ref<LiveGraph> graph = LiveGraph::CreateFromPrototype(prototype);
    ASSERT_TRUE(graph);
    graph->Init();
    // Made before counting starts, so that only the graph's own work is measured.
    const GraphValue::Value pitch(880.0f), count(int32_t(3));
    size_t events = 0;

    Testing::AllocationCount allocations;
    graph->GetInputEvent(LiveGraph::PlayEventID)(1.0f);
    graph->SendInputValue(Identifier("Pitch"), pitch, true);
    graph->SendInputValue(Identifier("Count"), count, false);
    for (int frame = 0; frame < 4800; ++frame)
        graph->Process();
    // The context pointer carries the counter, so the callback needs no capture.
    graph->DispatchOutgoing(
        &events, [](void* context, uint64_t, Identifier, const GraphValue::ValueView&) { ++*static_cast<size_t*>(context); },
        [](void*, uint64_t, const char*) {});
    EXPECT_EQ(allocations.Stop(), 0u);
    EXPECT_EQ(events, 1u);
}
