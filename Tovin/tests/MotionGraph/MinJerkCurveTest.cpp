/*
 * Steps the curve node through fixed frames and compares its Alpha output with the minimum-jerk
 * profile, then checks the quintic solver directly. The node takes its Duration when a Reset
 * arrives, so the tests depend on the order in which they set the pin, fire the event and process.
 */
#include <vector>

#include <gtest/gtest.h>

#include "MotionGraph/MotionGraphTestSupport.h"
#include "Tovin/MotionGraph/Nodes/MinJerkCurve.h"

using namespace Tovin;
using Tovin::Testing::NodeHarness;

namespace {

// Alpha after each frame of `step` seconds; the curve is reset before the first when `reset`.
std::vector<float> Frames(float duration, bool reset, int frames, float step = 0.5f)
{
    NodeHarness node("Min Jerk Curve");
    node.Set("Duration", duration).Init();
    if (reset) {
        // Reset is fired twice before any frame; the result must be the same curve from its start.
        node.Fire("Reset");
        node.Fire("Reset");
    }
    std::vector<float> alpha;
    for (int i = 0; i < frames; i++)
        alpha.push_back(node.Process(step).Out("Alpha").GetFloat32());
    return alpha;
}

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // A length mismatch ends the check here, before the loop could index past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "frame " << i;
}

} // namespace

TEST(MinJerkCurve, FollowsTheProfileAndHoldsItsEnd)
{
    // With s = t / T the profile is 10s^3 - 15s^4 + 6s^5. The first frame has s = 0.5 / 2 = 0.25,
    // which gives 0.15625 - 0.05859375 + 0.005859375 = 0.103515625.
    ExpectNear(Frames(2.0f, true, 6), {0.103515625f, 0.5f, 0.896484375f, 1.0f, 1.0f, 1.0f});
    ExpectNear(Frames(2.0f, false, 3), {0.0f, 0.0f, 0.0f}); // idle until a Reset
    ExpectNear(Frames(0.0f, true, 3), {0.0f, 0.0f, 0.0f});
    // With T = -1, a t clamped to T makes t / T equal to 1, so Alpha is 1 without any Reset.
    ExpectNear(Frames(-1.0f, false, 2), {1.0f, 1.0f}); // t is clamped to T itself
}

TEST(MinJerkCurve, ADurationChangedWhileRunningWaitsForTheNextReset)
{
    NodeHarness node("Min Jerk Curve");
    node.Set("Duration", 2.0f).Init();
    node.Fire("Reset");
    node.Process(0.5f);
    node.Input("Duration").Set(4.0f);
    // One second into the 2 s curve is its midpoint, 0.5. Had the new duration applied at once, a
    // quarter of the way would give about 0.1035.
    EXPECT_NEAR(node.Process(0.5f).Out("Alpha").GetFloat32(), 0.5f, 1e-6f) << "still the 2 s curve";
    node.Fire("Reset");
    EXPECT_NEAR(node.Process(2.0f).Out("Alpha").GetFloat32(), 0.5f, 1e-6f) << "the 4 s curve from 0";
}

TEST(MinJerkCurve, QuinticSolveMeetsBothEnds)
{
    MotionGraph::QuinticCurve curve;
    MotionGraph::QuinticCurve::Solve(curve, 1.0f, 0.5f, -2.0f, 3.0f, 0.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 1.0f);
    EXPECT_NEAR(curve.Evaluate(2.0f), 3.0f, 1e-5f);
    // For a duration this close to zero the solver must not divide by its powers: C3 is 0, while
    // C2 is still half the starting acceleration, -2 / 2 = -1.
    MotionGraph::QuinticCurve::Solve(curve, 1.0f, 0.5f, -2.0f, 3.0f, 0.0f, 1.0f, 1e-7f);
    EXPECT_EQ(curve.C3, 0.0f);
    EXPECT_EQ(curve.C2, -1.0f);
}
