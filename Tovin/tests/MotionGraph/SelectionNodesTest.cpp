/*
 * Drives the array-selection graph nodes through a harness: inputs are set, Init makes the first
 * selection, then Fire and Process step the node and Out reads the chosen element. One helper
 * turns a vector into a graph array, another records the indices a seeded random node picks. The
 * random tests with seed 4321 rest on one sequence of picks, so their expected elements can be
 * followed by hand.
 */
#include <vector>

#include <gtest/gtest.h>

#include "MotionGraph/MotionGraphTestSupport.h"

using namespace Tovin;
using Tovin::Testing::NodeHarness;

namespace {

template <typename T>
GraphValue::Value ArrayOf(const std::vector<T>& elements)
{
    return GraphValue::CreateArray(uint32_t(elements.size()), [&](uint32_t i) { return GraphValue::Value(elements[i]); });
}

const std::vector<int64_t> Motions = {10, 11, 12, 13};

// Element indices a GetRandom of that seed over `count` motions selects: at Init, then after each "Next".
std::vector<int64_t> Draws(int32_t seed, size_t count, int nexts)
{
    NodeHarness node("Get Random (Motion)");
    node.Set("Array", ArrayOf(std::vector<int64_t>(Motions.begin(), Motions.begin() + long(count)))).Set("Seed", seed);
    node.Init();
    // The motions start at 10, so subtracting 10 turns an element into its index; an output of 0
    // shows up as -10.
    std::vector<int64_t> picked = {node.Out("Element").GetInt64() - 10};
    for (int i = 0; i < nexts; i++) {
        node.Fire("Next");
        node.Process();
        picked.push_back(node.Out("Element").GetInt64() - 10);
    }
    return picked;
}

} // namespace

TEST(SelectionNodes, GetWrapsTheIndexUnsigned)
{
    struct Case {
        int32_t Index;
        std::vector<int32_t> Array;
        int32_t Expected;
    } cases[] = {
        {5, {0, 1, 2}, 2}, {-1, {0, 1, 2, 3, 4, 5, 6}, 3}, {-1, {0, 1, 2}, 0}, {1, {7, 8}, 8}, {3, {}, 0},
    };
    // The index counts as unsigned before the remainder is taken: -1 becomes 4294967295, which
    // leaves 3 over seven elements and 0 over three.
    for (const Case& c : cases) {
        NodeHarness node("Get (Int)");
        node.Set("Array", ArrayOf(c.Array)).Set("Index", c.Index).Init().Process();
        EXPECT_EQ(node.Out("Element").GetInt32(), c.Expected) << c.Index << " of " << c.Array.size();
    }
}

TEST(SelectionNodes, GetFollowsTheArrayAndReadsNoElementsOfAnotherSize)
{
    NodeHarness motion("Get (Motion)");
    motion.Set("Array", ArrayOf(Motions)).Set("Index", 2).Init();
    EXPECT_EQ(motion.Out("Element").GetInt64(), 12) << "Init selects already";
    // 6 modulo 4 is 2 again, so the element stays 12.
    motion.Input("Index").Set(int32_t(6));
    motion.Process();
    EXPECT_EQ(motion.Out("Element").GetInt64(), 12);

    // Two int32 elements hold one int64's worth of bytes: only that one is read.
    NodeHarness narrow("Get (Motion)");
    // Index 1 wraps to 0 over that single int64, whose little-endian bytes come from 1 and 0 and
    // read as 1.
    narrow.Set("Array", ArrayOf(std::vector<int32_t>{1, 0})).Set("Index", 1).Init().Process();
    EXPECT_EQ(narrow.Out("Element").GetInt64(), 1);
}

TEST(SelectionNodes, GetRandomDrawsTheLehmerSequence)
{
    EXPECT_EQ(Draws(4321, 4, 7), (std::vector<int64_t>{0, 0, 2, 3, 1, 2, 2, 2}));
    EXPECT_EQ(Draws(-1, 4, 0), (std::vector<int64_t>{3}));
    // A multiplicative sequence that starts at 0 stays at 0.
    EXPECT_EQ(Draws(0, 4, 3), (std::vector<int64_t>{0, 0, 0, 0}));
    EXPECT_EQ(Draws(4321, 1, 3), (std::vector<int64_t>{0, 0, 0, 0}));
    EXPECT_EQ(Draws(4321, 0, 1), (std::vector<int64_t>{-10, -10})) << "an empty array gives 0";
}

TEST(SelectionNodes, GetRandomRequestsActOnceAndResetRestarts)
{
    NodeHarness node("Get Random (Motion)");
    node.Set("Array", ArrayOf(Motions)).Set("Seed", 4321).Init();
    node.Fire("Next");
    node.Fire("Next");
    node.Process();
    // Seed 4321 picks indices 0, 0, 2, 3: a second draw here would already give 12.
    EXPECT_EQ(node.Out("Element").GetInt64(), 10) << "two requests, one draw";
    node.Fire("Next");
    node.Process();
    EXPECT_EQ(node.Out("Element").GetInt64(), 12);
    // Next and Reset in one frame: a draw from the old state, then the first of the reseeded sequence.
    node.Fire("Next");
    // With Next alone this frame would give index 3, element 13.
    node.Fire("Reset");
    node.Process();
    EXPECT_EQ(node.Out("Element").GetInt64(), 10);
    node.Fire("Next");
    node.Process();
    node.Fire("Next");
    node.Process();
    EXPECT_EQ(node.Out("Element").GetInt64(), 12);
}

TEST(SelectionNodes, GetRandomKeepsItsElementWhenTheArrayShrinksBelowTheIndex)
{
    // Declared before the node, so both arrays outlive it.
    GraphValue::Value four = ArrayOf(Motions), two = ArrayOf(std::vector<int64_t>{20, 21});
    NodeHarness node("Get Random (Motion)");
    node.Set("Array", four).Set("Seed", -1).Init();
    ASSERT_EQ(node.Out("Element").GetInt64(), 13);
    node.Node->Streams.InStreams.at(Identifier("Array")) = two.GetView();
    node.Process();
    EXPECT_EQ(node.Out("Element").GetInt64(), 13) << "index 3 is gone until the next draw";
    node.Fire("Next");
    node.Process();
    EXPECT_TRUE(node.Out("Element").GetInt64() == 20 || node.Out("Element").GetInt64() == 21);
}
