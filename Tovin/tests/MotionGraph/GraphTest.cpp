/*
 * Checks event delivery, call order and node lookup on graphs put together by hand, without a
 * prototype. RecordingNode writes what reaches it into a log shared by the nodes of a test, so one
 * comparison proves both which calls were made and in what order. Events pass from input events to
 * handlers, along routes, and from output events to their destinations or into the graph's
 * outgoing queue, which HandleOutgoingEvents drains.
 */
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Tovin/MotionGraph/MotionGraph.h"

using namespace Tovin;
using namespace Tovin::MotionGraph;

namespace {

// Records what reaches it: "<tag> <event id>" for events, "<tag> SetTime <t>" and "<tag> Process <dt>".
struct RecordingNode : NodeProcessor {
    // Every instance gets the id 3, so these nodes cannot be told apart by FindNode. The log is
    // held by reference and must outlive the node, and the handler captures this, so the node has
    // to stay where it was built.
    RecordingNode(std::string tag, std::vector<std::string>& log) : NodeProcessor(UUID(3)), Tag(std::move(tag)), Log(log)
    {
        RegisterInputEvent(Identifier("Go"), [this](Identifier id) { Log.push_back(fmt::format("{} {}", Tag, id.GetHash())); });
        RegisterOutputEvent(out_Done, "out_Done");
    }
    // The nonzero result lets a test show that the graph does not pass on what its nodes return.
    float Process(float timestep) override
    {
        Log.push_back(fmt::format("{} Process {}", Tag, timestep));
        return 0.25f;
    }
    void SetTime(float time) override { Log.push_back(fmt::format("{} SetTime {}", Tag, time)); }

    std::string Tag;
    std::vector<std::string>& Log;
    OutputEvent out_Done;
};

} // namespace

TEST(MotionGraphEvents, InputEventsKeepTheFirstHandlerAndRunInOrder)
{
    std::vector<std::string> log;
    RecordingNode node("A", log);
    // The constructor has already registered "Go", so this second handler is dropped and only "A
    // 7" is logged.
    node.RegisterInputEvent(Identifier("Go"), [&](Identifier) { log.push_back("second"); });
    node.InEvents.at(Identifier("Go"))(Identifier(7u));
    EXPECT_EQ(log, std::vector<std::string>{"A 7"});

    // An event made from an empty handler starts with no handlers, but an empty one added to the
    // list by hand is kept and throws when the event is called.
    NodeProcessor::InputEvent empty{NodeProcessor::EventHandler()};
    EXPECT_TRUE(empty.Handlers.empty());
    empty.Handlers.emplace_back();
    EXPECT_THROW(empty(Identifier(1u)), std::bad_function_call);
}

TEST(MotionGraphEvents, RoutesForwardAndAnOutputEventFiresItsDestinationsInOrder)
{
    std::vector<std::string> log;
    RecordingNode a("A", log), b("B", log);
    NodeProcessor::InputEvent graphInput;
    Graph::AddRoute(graphInput, a.InEvents.at(Identifier("Go")));
    // A handler added to the target later takes part too.
    a.InEvents.at(Identifier("Go")).Handlers.emplace_back([&](Identifier) { log.push_back("A later"); });
    graphInput(Identifier(5u));
    EXPECT_EQ(log, (std::vector<std::string>{"A 5", "A later"}));

    log.clear();
    Graph::AddRoute(a.out_Done, b.out_Done, Identifier(9u));
    b.out_Done.Destinations.push_back(std::make_shared<NodeProcessor::InputEvent>(b.InEvents.at(Identifier("Go"))));
    a.out_Done.Destinations.push_back(std::make_shared<NodeProcessor::InputEvent>(a.InEvents.at(Identifier("Go"))));
    // The route comes first and fires B's output event with 9 in place of 1, giving "B 9". Then
    // the copy of A's input event runs with 1; it was taken after the later handler was added, so
    // both handlers answer.
    a.out_Done(Identifier(1u));
    EXPECT_EQ(log, (std::vector<std::string>{"B 9", "A 1", "A later"}))
        << "the route fires with its own id; a copied event keeps the handlers it had";
}

TEST(MotionGraphEvents, SetTimeReachesEveryNodeBeforeOneProcess)
{
    std::vector<std::string> log;
    auto graph = Ref<MotionGraph::MotionGraph>::Create(UUID(1), AssetHandle(2), nullptr, nullptr);
    graph->AddNode(std::make_unique<RecordingNode>("A", log));
    graph->AddNode(std::make_unique<RecordingNode>("B", log));
    graph->SetTime(0.5f);
    // Setting the time ends in a Process with a timestep of 0. Finishing every SetTime first means
    // no node is processed while another still has its old time.
    EXPECT_EQ(log, (std::vector<std::string>{"A SetTime 0.5", "B SetTime 0.5", "A Process 0", "B Process 0"}));
    EXPECT_EQ(graph->Process(0.1f), 0.0f) << "a graph ignores what its nodes leave";
}

TEST(MotionGraphEvents, TheOutgoingQueueKeeps1024EventsOldestFirst)
{
    auto graph = Ref<MotionGraph::MotionGraph>::Create(UUID(1), AssetHandle(2), nullptr, nullptr);
    NodeProcessor::OutputEvent& event = *graph->OutEvents.at(Identifier("Event"));
    // Fires the ids 1 to 1025, one more than the queue holds.
    for (uint32_t i = 0; i < 1025; i++)
        event(Identifier(i + 1));
    std::vector<uint32_t> drained;
    graph->HandleOutgoingEvents([&](const GraphEvent& record) {
        drained.push_back(record.GetID().GetHash());
        // The first event has left the queue by the time its callback runs, so there is room for
        // 5000. The total is therefore 1024 kept events plus this one.
        if (drained.size() == 1)
            graph->OutgoingEvents.Push(MakeGraphEvent(Identifier(5000u))); // pushed while draining: same call
    });
    ASSERT_EQ(drained.size(), 1025u);
    EXPECT_EQ(drained[0], 1u);
    EXPECT_EQ(drained[1023], 1024u);
    EXPECT_EQ(drained[1024], 5000u) << "the 1025th was dropped";

    event(Identifier(1u));
    // Without callbacks the queue is still emptied and its events are discarded.
    graph->HandleOutgoingEvents(nullptr, nullptr);
    EXPECT_TRUE(graph->OutgoingEvents.IsEmpty());
}

TEST(MotionGraphEvents, FindNodeGivesTheFirstOfAnIDAndSeesNodesAddedAfterASearch)
{
    // Tag tells apart nodes that share an id, which the id alone could not do.
    struct Plain : NodeProcessor {
        Plain(uint64_t id, int tag) : NodeProcessor(UUID(id)), Tag(tag) {}
        int Tag;
    };
    auto tagOf = [](NodeProcessor* node) { return node ? static_cast<Plain*>(node)->Tag : -1; };

    Graph graph(UUID(1));
    for (auto [id, tag] : {std::pair{40u, 0}, {10u, 1}, {40u, 2}, {25u, 3}})
        graph.AddNode(std::make_unique<Plain>(id, tag));
    // Id 40 was added with tags 0 and 2, and the earlier one is returned.
    EXPECT_EQ(tagOf(graph.FindNode(UUID(40))), 0);
    EXPECT_EQ(tagOf(graph.FindNode(UUID(25))), 3);
    EXPECT_EQ(tagOf(graph.FindNode(UUID(11))), -1);

    // These nodes arrive after searches have already run, so a lookup must not rely on what it
    // found before. The last has i = 63, hence id 1063 and tag 163.
    for (int i = 0; i < 64; ++i) // enough to move the storage
        graph.AddNode(std::make_unique<Plain>(1000 + i, 100 + i));
    EXPECT_EQ(tagOf(graph.FindNode(UUID(1063))), 163);
    EXPECT_EQ(tagOf(graph.FindNode(UUID(10))), 1);
}
