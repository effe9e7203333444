/*
 * Runs single math, logic and array nodes outside a graph and compares their outputs with values
 * worked out by hand. A test builds a node from its catalogue key, sets inputs by name, calls Init
 * and usually Process, then reads an output by name. Array nodes are also read straight after
 * Init, where their first result must already exist. The last test ties the keys to C++ classes,
 * which the cast in the random test relies on.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationGraph/AnimationGraphTestSupport.h"
#include "Tovin/AnimationGraph/Nodes/LogicNodes.h"
#include "Tovin/AnimationGraph/Nodes/MathNodes.h"
#include "Tovin/AnimationGraph/Nodes/SelectionNodes.h"
#include "Tovin/AnimationGraph/Nodes/VectorNodes.h"

using namespace Tovin;
using namespace Tovin::AnimationGraph;
using Tovin::Testing::AnimationNodeHarness;

namespace {

constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();

// T decides the element type of the graph array, so callers spell out int64_t for the Animation
// nodes and int32_t for the Int ones.
template <typename T>
GraphValue::Value ArrayOf(const std::vector<T>& elements)
{
    return GraphValue::CreateArray(uint32_t(elements.size()), [&](uint32_t i) { return GraphValue::Value(elements[i]); });
}

} // namespace

// The arithmetic is the shared one the motion graph's value nodes use; one row per family shows the
// animation nodes run it, with the wrapping and the guarded int cases.
TEST(AnimationMathNodes, IntArithmeticWrapsAndNeverTraps)
{
    // Input names belong to the row because they differ by node: "Value1" and "Value2" for some,
    // "Value" and "Divisor" for others.
    struct Case {
        const char* Key;
        const char* First;
        GraphValue::Value A;
        const char* Second;
        GraphValue::Value B;
        const char* Output;
        GraphValue::Value Expected;
    };
    // IntMax + 1 wraps to IntMin. IntMin / -1 and IntMin % -1 have no representable quotient and
    // would be undefined in plain C++; here they give IntMin and 0. A zero divisor gives 0 for
    // Modulo, and 1.0f / -0.0f gives -1.0f, not the IEEE negative infinity.
    const std::vector<Case> cases = {
        {"Add (Int)", "Value1", IntMax, "Value2", int32_t(1), "Out", IntMin},
        {"Modulo", "Value", IntMin, "Divisor", int32_t(-1), "Out", int32_t(0)},
        {"Modulo", "Value", int32_t(-7), "Divisor", int32_t(0), "Out", int32_t(0)},
        {"Divide (Int)", "Value", IntMin, "Divisor", int32_t(-1), "Out", IntMin},
        {"Divide (Float)", "Value", 1.0f, "Divisor", -0.0f, "Out", -1.0f},
        {"Check Greater Equal (Int)", "Value1", int32_t(-3), "Value2", int32_t(-3), "Out", true},
        {"Or", "Value1", false, "Value2", true, "Out", true},
    };
    for (const Case& c : cases) {
        AnimationNodeHarness node(c.Key);
        node.Set(c.First, c.A).Set(c.Second, c.B).Init().Process();
        EXPECT_TRUE(node.Out(c.Output) == c.Expected.GetView()) << c.Key;
    }
    // With the bounds crossed the upper one wins: 3 is raised to 5 by Min, then cut to 1 by Max.
    // Applying them the other way round would give 5.
    AnimationNodeHarness clamp("Clamp (Float)");
    clamp.Set("Value", 3.0f).Set("Min", 5.0f).Set("Max", 1.0f).Init().Process();
    EXPECT_EQ(clamp.Out("Value").GetFloat32(), 1.0f);
}

// t divides the value itself by the range; the int form's non-finite or out-of-range results are INT_MIN,
// decided before the conversion.
TEST(AnimationMathNodes, MapRangeDividesTheValueByTheRange)
{
    // 15 / (20 - 10) = 1.5, and 1.5 * 100 = 150. A usual remap would subtract InRangeMin first and
    // give 50. Clamped must be off, as 150 lies beyond OutRangeMax.
    AnimationNodeHarness floats("Map Range (Float)");
    floats.Set("Value", 15.0f).Set("InRangeMin", 10.0f).Set("InRangeMax", 20.0f).Set("OutRangeMin", 0.0f)
        .Set("OutRangeMax", 100.0f).Set("Clamped", false).Init().Process();
    EXPECT_FLOAT_EQ(floats.Out("Value").GetFloat32(), 150.0f);

    struct Case {
        int32_t Value, InMin, InMax, OutMin, OutMax;
        int32_t Expected;
    };
    // The first row is the ordinary case, 5 / 10 * 100 = 50. In the third, IntMax / 1 * IntMax is
    // about 4.6e18, finite but far outside int32, so it ends as INT_MIN just like the NaN and
    // infinity rows.
    const std::vector<Case> cases = {{5, 0, 10, 0, 100, 50},     {0, 0, 0, 0, 100, IntMin} /* 0 / 0 */,
                                     {IntMax, 0, 1, 0, IntMax, IntMin}, {7, 3, 3, 0, 100, IntMin} /* 7 / 0 */};
    for (const Case& c : cases) {
        AnimationNodeHarness ints("Map Range (Int)");
        ints.Set("Value", c.Value).Set("InRangeMin", c.InMin).Set("InRangeMax", c.InMax).Set("OutRangeMin", c.OutMin)
            .Set("OutRangeMax", c.OutMax).Set("Clamped", false).Init().Process();
        EXPECT_EQ(ints.Out("Value").GetInt32(), c.Expected) << c.Value << " in [" << c.InMin << ", " << c.InMax << "]";
    }
}

TEST(AnimationMathNodes, ArrayNodesWrapTheIndexAndDrawTheLehmerSequence)
{
    // Index 4 in three elements wraps to 1, giving 20. Index -1 gives the first element, not the
    // last, which agrees with an unsigned reading: 4294967295 % 3 = 0.
    for (const auto& [index, expected] : std::vector<std::pair<int32_t, int32_t>>{{1, 20}, {4, 20}, {-1, 10}}) {
        AnimationNodeHarness get("Get (Int)");
        get.Set("Array", ArrayOf(std::vector<int32_t>{10, 20, 30})).Set("Index", index).Init();
        EXPECT_EQ(get.Out("Element").GetInt32(), expected) << "computed at Init, index " << index;
    }
    // An array without elements has nothing to wrap into, so the node must yield 0 whatever the
    // index.
    AnimationNodeHarness empty("Get (Animation)");
    empty.Set("Array", ArrayOf(std::vector<int64_t>{})).Set("Index", 2).Init().Process();
    EXPECT_EQ(empty.Out("Element").GetInt64(), 0);

    AnimationNodeHarness random("Get Random (Animation)");
    random.Set("Array", ArrayOf(std::vector<int64_t>{10, 11, 12, 13})).Set("Seed", 4321).Init();
    // The cast is unchecked and holds only while this key makes exactly GetRandom<int64_t>; the
    // catalogue test below checks that pairing.
    auto& node = static_cast<AnimationValueNodes::GetRandom<int64_t>&>(*random.Node);
    // Init has already drawn once from the seed: 4321 * 48271 = 208578991.
    EXPECT_EQ(node.m_RandomState, 208578991);
    EXPECT_EQ(random.Out("Element").GetInt64(), 10);
    // Firing "Next" only leaves a request, which Process answers with a single step: 208578991 *
    // 48271 modulo 2^31 = 913132737. The element is 10 before and after, so only the state shows
    // how many draws took place.
    random.Fire("Next");
    random.Fire("Next");
    random.Process();
    EXPECT_EQ(node.m_RandomState, 913132737) << "two requests, one draw";
    EXPECT_EQ(random.Out("Element").GetInt64(), 10);
}

// Every math and logic key, with the class it makes.
TEST(AnimationMathNodes, TheCatalogueHoldsTheFortyValueNodes)
{
    const std::vector<std::pair<const char*, std::type_index>> keys = {
        {"Get (Animation)", typeid(Get<int64_t>)}, {"Get Random (Animation)", typeid(GetRandom<int64_t>)},
        {"Get (Float)", typeid(Get<float>)}, {"Get (Int)", typeid(Get<int32_t>)}, {"And", typeid(And)},
        {"Check Equal (Float)", typeid(CheckEqual<float>)}, {"Check Equal (Int)", typeid(CheckEqual<int32_t>)},
        {"Check Greater (Float)", typeid(CheckGreater<float>)}, {"Check Greater (Int)", typeid(CheckGreater<int32_t>)},
        {"Check Greater Equal (Float)", typeid(CheckGreaterEqual<float>)},
        {"Check Greater Equal (Int)", typeid(CheckGreaterEqual<int32_t>)},
        {"Check Less (Float)", typeid(CheckLess<float>)}, {"Check Less (Int)", typeid(CheckLess<int32_t>)},
        {"Check Less Equal (Float)", typeid(CheckLessEqual<float>)}, {"Check Less Equal (Int)", typeid(CheckLessEqual<int32_t>)},
        {"Check Not Equal (Float)", typeid(CheckNotEqual<float>)}, {"Check Not Equal (Int)", typeid(CheckNotEqual<int32_t>)},
        {"Not", typeid(Not)}, {"Or", typeid(Or)}, {"Add (Float)", typeid(Add<float>)}, {"Add (Int)", typeid(Add<int32_t>)},
        {"Clamp (Float)", typeid(Clamp<float>)}, {"Clamp (Int)", typeid(Clamp<int32_t>)},
        {"Divide (Float)", typeid(Divide<float>)}, {"Divide (Int)", typeid(Divide<int32_t>)}, {"Log", typeid(AnimationGraph::Log)},
        {"Make Vec3", typeid(MakeVec3)}, {"Map Range (Float)", typeid(MapRange<float>)},
        {"Map Range (Int)", typeid(MapRange<int32_t>)}, {"Max (Float)", typeid(Max<float>)}, {"Max (Int)", typeid(Max<int32_t>)},
        {"Min (Float)", typeid(Min<float>)}, {"Min (Int)", typeid(Min<int32_t>)}, {"Modulo", typeid(Modulo)},
        {"Multiply (Float)", typeid(Multiply<float>)}, {"Multiply (Int)", typeid(Multiply<int32_t>)},
        {"Power", typeid(Power)}, {"Split Vec3", typeid(SplitVec3)}, {"Subtract (Float)", typeid(Subtract<float>)},
        {"Subtract (Int)", typeid(Subtract<int32_t>)}};
    ASSERT_EQ(keys.size(), 40u);
    // The total is exact, so registering or removing any node type means changing this sum, and
    // the table above too if it is a value node.
    EXPECT_EQ(Factory::Registry.size(), 40u + 8u + 7u); // and the clip, blend, IK and state-machine nodes
    for (const auto& [key, type] : keys) {
        // The assertion stops the test before at() below would throw on a missing key.
        ASSERT_TRUE(Factory::Contains(Identifier(key))) << key;
        std::unique_ptr<NodeProcessor> node(Factory::Registry.at(Identifier(key))(UUID(1), 3));
        // typeid on the dereferenced pointer gives the dynamic class, so a key bound to the wrong
        // instantiation, such as float for int32_t, fails here.
        EXPECT_EQ(std::type_index(typeid(*node)), type) << key;
    }
    EXPECT_FALSE(Factory::Contains(Identifier("Aim IK"))); // the IK keys are written as one word
}
