/*
 * Runs the graph's arithmetic, comparison, logic, range and vector nodes one at a time and checks
 * what they output. Most tests are tables: a row names a node, the values for its input pins, one
 * output pin and the value expected there. RunCases builds a new node for each row, sets the pins
 * before Init, processes one step and compares first the kind of the output, then its value. The
 * vector test drives its nodes by hand, because it hands the output of one node to the next.
 */
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "MotionGraph/MotionGraphTestSupport.h"

using namespace Tovin;
using Tovin::Testing::NodeHarness;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();

using Pins = std::vector<std::pair<const char*, GraphValue::Value>>;

// Rows are brace-initialised, so the member order is the column order of the tables. The C++ type
// of a literal picks the kind of the value: 1 is an int32 and 1.0f a float, and an output of the
// other kind fails the row.
struct Case {
    const char* Node;
    Pins Inputs;
    const char* Output;
    GraphValue::Value Expected; // float results compare within float rounding, NaN to NaN
};

// Builds the failure text from the node name and its inputs. The values go through double so that
// one format serves int, float and bool pins alike.
std::string Describe(const Case& c)
{
    std::string text = c.Node;
    for (const auto& [pin, value] : c.Inputs)
        text += fmt::format(" {}={}", pin, value.GetWithConversion<double>());
    return text;
}

void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // A new node per row keeps state from passing between rows, so they can be reordered or
        // added to freely.
        NodeHarness node(c.Node);
        for (const auto& [pin, value] : c.Inputs)
            node.Set(pin, value);
        node.Init().Process(0.5f);
        const GraphValue::ValueView out = node.Out(c.Output);
        // The kind is checked before the value because the float branch reads the output with
        // GetFloat32. A mismatch returns from RunCases, so the rows after it are not run; a wrong
        // value only records a failure and the loop goes on.
        ASSERT_EQ(out.GetKind(), c.Expected.GetKind()) << Describe(c);
        if (c.Expected.IsFloat32()) {
            const float expected = c.Expected.GetFloat32();
            // NaN is unequal to itself, so an expected NaN needs its own test. An expected
            // infinity can go through EXPECT_FLOAT_EQ, which accepts equal infinities.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(out.GetFloat32())) << Describe(c) << " gave " << out.GetFloat32();
            else
                EXPECT_FLOAT_EQ(out.GetFloat32(), expected) << Describe(c);
        } else {
            // Ints and bools must match exactly; the conversion to double is for the message
            // alone.
            EXPECT_TRUE(out == c.Expected.GetView()) << Describe(c) << " gave " << out.GetWithConversion<double>();
        }
    }
}

} // namespace

TEST(MathNodes, IntArithmeticWrapsAndNeverTraps)
{
    // Overflow wraps as in two's complement: 65536 * 65536 is 2^32, whose low 32 bits are 0.
    // Division truncates toward zero, so 7 / -2 is -3, and a remainder takes the sign of the
    // dividend, so -7 by 3 leaves -1. A zero divisor and IntMin by -1 are undefined for plain C++
    // operators, so the nodes must give fixed results: -1 and 0 for a zero divisor, IntMin and 0
    // for the other.
    RunCases({
        {"Add (Int)", {{"Value1", IntMax}, {"Value2", 1}}, "Out", IntMin},
        {"Subtract (Int)", {{"Value1", IntMin}, {"Value2", 1}}, "Out", IntMax},
        {"Multiply (Int)", {{"Value", 65536}, {"Multiplier", 65536}}, "Out", 0},
        {"Divide (Int)", {{"Value", 7}, {"Divisor", -2}}, "Out", -3},
        {"Divide (Int)", {{"Value", 7}, {"Divisor", 0}}, "Out", -1},
        {"Divide (Int)", {{"Value", IntMin}, {"Divisor", -1}}, "Out", IntMin},
        {"Modulo", {{"Value", -7}, {"Divisor", 3}}, "Out", -1},
        {"Modulo", {{"Value", 7}, {"Divisor", -3}}, "Out", 1},
        {"Modulo", {{"Value", 7}, {"Divisor", 0}}, "Out", 0},
        {"Modulo", {{"Value", IntMin}, {"Divisor", -1}}, "Out", 0},
    });
}

TEST(MathNodes, FloatArithmeticFollowsIEEE)
{
    // A zero divisor gives -1 here too, as in the int node, and -0.0 counts as zero; a NaN divisor
    // does pass through as NaN. The logarithm of 0 is minus infinity, not an error value.
    RunCases({
        {"Add (Float)", {{"Value1", 1.5f}, {"Value2", 2.25f}}, "Out", 3.75f},
        {"Subtract (Float)", {{"Value1", 1.5f}, {"Value2", 2.25f}}, "Out", -0.75f},
        {"Multiply (Float)", {{"Value", 1.5f}, {"Multiplier", -2.0f}}, "Out", -3.0f},
        {"Divide (Float)", {{"Value", 3.0f}, {"Divisor", -0.0f}}, "Out", -1.0f},
        {"Divide (Float)", {{"Value", 3.0f}, {"Divisor", NaN}}, "Out", NaN},
        {"Divide (Float)", {{"Value", 3.0f}, {"Divisor", 2.0f}}, "Out", 1.5f},
        {"Power", {{"Base", 2.0f}, {"Exponent", 10.0f}}, "Out", 1024.0f},
        {"Log", {{"Base", 2.0f}, {"Value", 8.0f}}, "Out", 3.0f},
        {"Log", {{"Base", 2.0f}, {"Value", 0.0f}}, "Out", -Inf},
    });
}

TEST(MathNodes, ComparisonsAreSignedAndOrdered)
{
    // NaN makes every comparison false except "not equal", even against itself. The -1 and 0 rows
    // would turn round if the ints were compared as unsigned, where -1 becomes the largest value.
    RunCases({
        {"Check Equal (Float)", {{"Value1", NaN}, {"Value2", NaN}}, "Out", false},
        {"Check Not Equal (Float)", {{"Value1", NaN}, {"Value2", 1.0f}}, "Out", true},
        {"Check Greater (Int)", {{"Value1", -1}, {"Value2", 0}}, "Out", false},
        {"Check Greater Equal (Float)", {{"Value1", 1.0f}, {"Value2", 1.0f}}, "Out", true},
        {"Check Less (Int)", {{"Value1", -1}, {"Value2", 0}}, "Out", true},
        {"Check Less Equal (Float)", {{"Value1", NaN}, {"Value2", 1.0f}}, "Out", false},
        {"Check Equal (Int)", {{"Value1", 4}, {"Value2", 4}}, "Out", true},
        {"And", {{"Value1", true}, {"Value2", false}}, "Out", false},
        {"Or", {{"Value1", true}, {"Value2", false}}, "Out", true},
        {"Not", {{"Value", false}}, "Out", true},
    });
}

TEST(MathNodes, MinMaxAndClampPickByTheirComparisons)
{
    // Min and Max keep Value1 unless Value2 compares strictly better. No comparison with NaN
    // holds, so a NaN survives as Value1 and is dropped as Value2. Clamp applies Min first and Max
    // last, which decides crossed limits: with Min 5 and Max 2, a value of 0 is raised to 5 and
    // then cut to 2. The other order would give 5.
    RunCases({
        {"Min (Float)", {{"Value1", NaN}, {"Value2", 1.0f}}, "Value", NaN},
        {"Min (Float)", {{"Value1", 1.0f}, {"Value2", NaN}}, "Value", 1.0f},
        {"Max (Float)", {{"Value1", NaN}, {"Value2", 1.0f}}, "Value", NaN},
        {"Max (Int)", {{"Value1", -3}, {"Value2", 2}}, "Value", 2},
        {"Min (Int)", {{"Value1", -3}, {"Value2", 2}}, "Value", -3},
        {"Clamp (Int)", {{"Value", 0}, {"Min", 5}, {"Max", 2}}, "Value", 2},
        {"Clamp (Int)", {{"Value", 9}, {"Min", 5}, {"Max", 2}}, "Value", 2},
        {"Clamp (Float)", {{"Value", NaN}, {"Min", 5.0f}, {"Max", 2.0f}}, "Value", NaN},
        {"Clamp (Float)", {{"Value", 3.0f}, {"Min", 5.0f}, {"Max", 2.0f}}, "Value", 2.0f},
        {"Clamp (Float)", {{"Value", 3.0f}, {"Min", 0.0f}, {"Max", 2.0f}}, "Value", 2.0f},
    });
}

TEST(MathNodes, MapRangeMapsLinearlyAndConvertsSafely)
{
    // The limits are auto parameters so that int rows fill the pins with ints and float rows with
    // floats; one fixed type would convert them and change the kind the node receives.
    auto map = [](GraphValue::Value value, auto inMin, auto inMax, auto outMin, auto outMax, bool clamped) {
        return Pins{{"Value", value},   {"InRangeMin", inMin},   {"InRangeMax", inMax},
                    {"OutRangeMin", outMin}, {"OutRangeMax", outMax}, {"Clamped", clamped}};
    };
    // The value's share of the input range is applied to the output range: 7.5 in 5..10 is 0.5,
    // giving 50, and 20 is 3, giving 300 unless Clamped holds it at 100. The int node truncates
    // toward zero, so 3.5 becomes 3 and -3.5 becomes -3.
    RunCases({
        {"Map Range (Float)", map(5.0f, 5.0f, 10.0f, 0.0f, 100.0f, false), "Value", 0.0f},
        {"Map Range (Float)", map(7.5f, 5.0f, 10.0f, 0.0f, 100.0f, false), "Value", 50.0f},
        {"Map Range (Float)", map(20.0f, 5.0f, 10.0f, 0.0f, 100.0f, false), "Value", 300.0f},
        {"Map Range (Float)", map(20.0f, 5.0f, 10.0f, 0.0f, 100.0f, true), "Value", 100.0f},
        {"Map Range (Float)", map(5.0f, 5.0f, 5.0f, 0.0f, 100.0f, false), "Value", NaN},
        {"Map Range (Int)", map(7, 0, 10, 0, 5, false), "Value", 3},
        {"Map Range (Int)", map(7, 0, 10, 0, -5, false), "Value", -3},
        // An empty input range gives NaN, which converts to 0; results beyond the int range saturate.
        {"Map Range (Int)", map(3, 3, 3, 0, 5, false), "Value", 0},
        {"Map Range (Int)", map(4, 3, 3, 0, 5, false), "Value", 0},
        {"Map Range (Int)", map(1000000000, 0, 1, 0, 10, false), "Value", IntMax},
        {"Map Range (Int)", map(-1000000000, 0, 1, 0, 10, false), "Value", IntMin},
    });
}

TEST(MathNodes, VectorsPackAndUnpack)
{
    NodeHarness make("Make Vec3");
    make.Set("X", 1.0f).Set("Y", -2.0f).Set("Z", 0.5f).Init().Process();
    const GraphValue::ValueView vector = make.Out("Value");
    // Stops the test before the member lookup below if the output is not the expected object.
    ASSERT_TRUE(vector.IsObjectWithClassName("vec<3,float,0>"));
    EXPECT_EQ(vector["y"].GetFloat32(), -2.0f);

    NodeHarness split("Split Vec3");
    // Feeding the real output of the first node checks that both nodes agree on the class name and
    // layout of a vector.
    split.Set("Value", GraphValue::Value(vector)).Init().Process();
    EXPECT_EQ(split.Out("X").GetFloat32(), 1.0f);
    EXPECT_EQ(split.Out("Z").GetFloat32(), 0.5f);
    // A default of another kind is not read as three floats.
    NodeHarness wrong("Split Vec3");
    // A bool is shorter than three floats, so the node has to look at the kind before it reads any
    // component.
    wrong.Set("Value", true).Init().Process();
    EXPECT_EQ(wrong.Out("Y").GetFloat32(), 0.0f);
}
