/*
 * Runs math, music, value and trigger nodes one at a time in small graphs and pins down their
 * results, with weight on edge cases such as zero divisors, NaN, reversed bounds and empty arrays.
 * RunNode builds and starts the graph; Output does the same and copies the result out. Nodes
 * driven by events are started with zero frames, so that listeners can be attached and events
 * raised before the first frame. A raised event shows its effect when the next frame is processed,
 * so the tests pair Raise with Run. The probe records the events listened to, with the frame and
 * value of each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Support/SoundGraphFixtures.h"
#include "Tovin/SoundGraph/Nodes/MathNodes.h"
#include "Tovin/SoundGraph/Nodes/MusicNodes.h"
#include "Tovin/SoundGraph/Nodes/TriggerNodes.h"
#include "Tovin/SoundGraph/Nodes/ValueNodes.h"
#include "Tovin/SoundGraph/Random.h"

using namespace Tovin;
using namespace Tovin::SoundGraph;
using Tovin::Testing::SoundGraphWiring;

namespace {

using Inputs = std::vector<std::pair<std::string_view, GraphValue::Value>>;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// One node with a default value on each input, initialised and processed once.
template <typename Node>
Node& RunNode(SoundGraphWiring& wiring, const Inputs& inputs, size_t frames = 1)
{
    // The node belongs to `wiring`, so the returned reference must not outlive it. Defaults go in
    // before the start because some nodes, such as Get and GetRandom, already pick a value then.
    Node& node = wiring.Add<Node>();
    for (const auto& [name, value] : inputs)
        wiring.Default(node, name, value);
    wiring.Start(false);
    wiring.Run(frames);
    return node;
}

// The plain `auto` return type copies the value out before the local wiring and its node are
// destroyed.
template <typename Node>
auto Output(const Inputs& inputs)
{
    SoundGraphWiring wiring;
    Node& node = RunNode<Node>(wiring, inputs);
    // Nodes name their result either out_Out or out_Value. The member is looked up at compile
    // time, and the branch not taken is discarded, so it need not compile for that node.
    if constexpr (requires { node.out_Out; })
        return node.out_Out;
    else
        return node.out_Value;
}

GraphValue::Value IntArray(std::vector<int32_t> elements)
{
    return GraphValue::CreateArray(uint32_t(elements.size()), [&](uint32_t i) { return GraphValue::Value(elements[i]); });
}

// Calls the node's input event directly, as a connected output would. Several events can be raised
// before one frame, and the node then handles them together in that frame.
void Raise(NodeProcessor& node, std::string_view event)
{
    node.GetInputEvent(Identifier(event))(1.0f);
}

} // namespace

TEST(SoundGraphConventions, RandomStepWrapsAndKeepsTheDividendsSign)
{
    // 50000 * 48271 = 2413550000 does not fit into 32 bits and wraps to -1881417296 before the
    // remainder is taken. The remainder keeps the dividend's sign, so states may be negative, and
    // 0 stays 0.
    const std::pair<int32_t, int32_t> cases[] = {{4321, 208578991}, {1, 48271}, {0, 0}, {50000, -1881417296}, {-1, -48271}};
    for (const auto& [from, to] : cases)
        EXPECT_EQ(NextRandomState(from), to) << from;
}

TEST(SoundGraphConventions, AnEventFromALaterProcessorTakesEffectTheNextFrame)
{
    SoundGraphWiring wiring;
    // With a delay of zero, each node fires in the very frame in which it sees the event, so the
    // recorded frame shows when the event arrived.
    auto delayed = [&]() -> DelayedTrigger& {
        DelayedTrigger& node = wiring.Add<DelayedTrigger>();
        wiring.Default(node, "DelayTime", 0.0f);
        return node;
    };
    DelayedTrigger& late = delayed(); // before its source in the list
    RepeatTrigger& source = wiring.Add<RepeatTrigger>();
    wiring.Default(source, "Period", 1.0f);
    DelayedTrigger& early = delayed();
    wiring.Event(source, "Trigger", late, "Trigger");
    wiring.Event(source, "Trigger", early, "Trigger");
    wiring.Listen(late, "DelayedTrigger", "late");
    wiring.Listen(early, "DelayedTrigger", "early");
    wiring.Play(source, "Start");
    wiring.Start();
    // Processors run in the order they were added. The source fires in frame 0: `early` stands
    // after it and still runs in that frame, while `late` has already had its turn and sees the
    // event in frame 1. The second frame is there for `late`.
    wiring.Run(2);
    EXPECT_EQ(wiring.Probe().Frames("early"), std::vector<uint64_t>{0});
    EXPECT_EQ(wiring.Probe().Frames("late"), std::vector<uint64_t>{1});
}

TEST(SoundGraphConventions, AnEventRaisedTwiceBeforeOneFrameCountsOnce)
{
    SoundGraphWiring wiring;
    // A reset count of 0 turns resetting off, so the count shows the handled triggers and nothing
    // else.
    TriggerCounter& counter = RunNode<TriggerCounter>(wiring, {{"StartValue", 0.0f}, {"StepSize", 1.0f}, {"ResetCount", int32_t(0)}}, 0);
    Raise(counter, "Trigger");
    Raise(counter, "Trigger");
    wiring.Run(1);
    EXPECT_EQ(counter.out_Count, 1);
}

TEST(SoundGraphMath, DivisionModuloAndWrapping)
{
    // Division by zero gives -1 instead of a trap. INT32_MIN / -1 would be 2147483648, which no
    // int32_t holds, so the node has to avoid the plain C++ division; the expected result is the
    // wrapped value.
    EXPECT_EQ(Output<Divide<int32_t>>({{"Value", int32_t(7)}, {"Denominator", int32_t(0)}}), -1);
    EXPECT_EQ(Output<Divide<int32_t>>({{"Value", INT32_MIN}, {"Denominator", int32_t(-1)}}), INT32_MIN);
    // Negative zero compares equal to zero, so it takes the same -1 path and gives no infinity.
    // NaN does not equal zero and goes through the division.
    EXPECT_EQ(Output<Divide<float>>({{"Value", 1.0f}, {"Denominator", -0.0f}}), -1.0f);
    EXPECT_TRUE(std::isnan(Output<Divide<float>>({{"Value", 1.0f}, {"Denominator", NaN}})));
    EXPECT_EQ(Output<Add<int32_t>>({{"Value1", INT32_MAX}, {"Value2", int32_t(1)}}), INT32_MIN);
    // The remainder takes the sign of the dividend: -7 = -2 * 3 - 1. A modulus of 0 gives 0, and
    // so does INT32_MIN with -1, where the plain C++ operator is undefined.
    EXPECT_EQ(Output<Modulo>({{"Value", int32_t(-7)}, {"Modulo", int32_t(3)}}), -1);
    EXPECT_EQ(Output<Modulo>({{"Value", int32_t(5)}, {"Modulo", int32_t(0)}}), 0);
    EXPECT_EQ(Output<Modulo>({{"Value", INT32_MIN}, {"Modulo", int32_t(-1)}}), 0);
    EXPECT_EQ(Output<Log>({{"Base", 2.0f}, {"Value", 8.0f}}), 3.0f);
    EXPECT_EQ(Output<Power>({{"Base", 2.0f}, {"Exponent", 10.0f}}), 1024.0f);
}

TEST(SoundGraphMath, ComparisonsFollowIeeeRules)
{
    // With reversed bounds the upper limit wins because it is applied last: 3 is raised to 5, then
    // cut to 1. The integer case with -9 goes the same way, and would give 5 if the lower limit
    // came last.
    EXPECT_EQ(Output<Clamp<float>>({{"In", 3.0f}, {"Min", 5.0f}, {"Max", 1.0f}}), 1.0f);
    EXPECT_TRUE(std::isnan(Output<Clamp<float>>({{"In", NaN}, {"Min", 5.0f}, {"Max", 1.0f}})));
    EXPECT_EQ(Output<Clamp<int32_t>>({{"In", int32_t(-9)}, {"Min", int32_t(5)}, {"Max", int32_t(1)}}), 1);
    // A comparison with NaN is false, so Min keeps A unless B really is smaller. The result
    // therefore depends on which side the NaN is on, and swapping the operands inside the node
    // would break one of these two lines.
    EXPECT_TRUE(std::isnan(Output<Min<float>>({{"A", NaN}, {"B", 1.0f}})));
    EXPECT_EQ(Output<Min<float>>({{"A", 1.0f}, {"B", NaN}}), 1.0f);
    EXPECT_EQ(Output<Max<int32_t>>({{"A", int32_t(-2)}, {"B", int32_t(4)}}), 4);
}

TEST(SoundGraphMath, MapRangeDividesTheValueItself)
{
    auto map = [](float in, float a, float b, bool clamped = false) {
        return Output<MapRange<float>>({{"In", in}, {"InRangeA", a}, {"InRangeB", b}, {"OutRangeA", 0.0f},
                                        {"OutRangeB", 100.0f}, {"Clamped", clamped}});
    };
    EXPECT_EQ(map(5.0f, 0.0f, 10.0f), 50.0f);
    // The start of the input range is not subtracted from the value: 15 / (20 - 10) = 1.5, which
    // gives 150. Ranges starting at 0 do not show this. Clamping holds 30 / 10 = 3 at the end of
    // the output range, 100.
    EXPECT_EQ(map(15.0f, 10.0f, 20.0f), 150.0f);
    EXPECT_EQ(map(30.0f, 0.0f, 10.0f, true), 100.0f);
    EXPECT_FALSE(std::isfinite(map(5.0f, 3.0f, 3.0f)));
    // A range of zero width has no finite quotient. The float node passes that on, while the
    // integer node must still return a number, fixed here as INT32_MIN.
    EXPECT_EQ(Output<MapRange<int32_t>>({{"In", int32_t(5)}, {"InRangeA", int32_t(3)}, {"InRangeB", int32_t(3)},
                                         {"OutRangeA", int32_t(0)}, {"OutRangeB", int32_t(100)}, {"Clamped", false}}),
              INT32_MIN);
    // 5 / 10 * 101 = 50.5 is cut to 50. Dividing the integers first would give 0.
    EXPECT_EQ(Output<MapRange<int32_t>>({{"In", int32_t(5)}, {"InRangeA", int32_t(0)}, {"InRangeB", int32_t(10)},
                                         {"OutRangeA", int32_t(0)}, {"OutRangeB", int32_t(101)}, {"Clamped", false}}),
              50);
}

TEST(SoundGraphMusic, PitchAndTempoConversions)
{
    // The argument's type selects the node: a float literal tests NoteToFrequency<float>, the
    // int32_t cast further down the integer one.
    auto frequency = [](auto note) {
        SoundGraphWiring wiring;
        using Node = NoteToFrequency<decltype(note)>;
        return RunNode<Node>(wiring, {{"MIDINote", note}}).out_Frequency;
    };
    // Note 69 is 440 Hz and twelve notes double the frequency, so 81 gives 880 Hz and 57 gives 220
    // Hz.
    EXPECT_EQ(frequency(69.0f), 440.0f);
    EXPECT_NEAR(frequency(81.0f), 880.0f, 1e-3f);
    EXPECT_NEAR(frequency(int32_t(57)), 220.0f, 1e-3f);
    auto note = [](float hz) {
        SoundGraphWiring wiring;
        return RunNode<FrequencyToNote>(wiring, {{"Frequency", hz}}).out_MIDINote;
    };
    EXPECT_NEAR(note(440.0f), 69.0f, 1e-4f);
    // The logarithm's own results are passed on: minus infinity for 0 Hz, NaN for a negative
    // frequency.
    EXPECT_EQ(note(0.0f), -Inf);
    EXPECT_TRUE(std::isnan(note(-1.0f)));
    auto seconds = [](float bpm) {
        SoundGraphWiring wiring;
        return RunNode<BPMToSeconds>(wiring, {{"BPM", bpm}}).out_Seconds;
    };
    // One beat lasts 60 / 120 = 0.5 s. Zero and negative tempos give 0 instead of an infinite or
    // negative time.
    EXPECT_EQ(seconds(120.0f), 0.5f);
    EXPECT_EQ(seconds(0.0f), 0.0f);
    EXPECT_EQ(seconds(-5.0f), 0.0f);

    SoundGraphWiring wiring;
    const float toLog = RunNode<LinearToLogFrequency>(wiring, {{"Value", 0.5f}, {"Min", 0.0f}, {"Max", 1.0f},
                                                           {"MinFrequency", 20.0f}, {"MaxFrequency", 20000.0f}})
                            .out_Frequency;
    // Halfway on a logarithmic scale is the geometric mean: 20 * (20000 / 20)^0.5 = 632.456. The
    // inverse node has to lead back to 0.5.
    EXPECT_NEAR(toLog, 632.456f, 0.01f);
    SoundGraphWiring inverse;
    EXPECT_NEAR(RunNode<FrequencyLogToLinear>(inverse, {{"Frequency", 632.456f}, {"MinFrequency", 20.0f},
                                                    {"MaxFrequency", 20000.0f}, {"Min", 0.0f}, {"Max", 1.0f}})
                    .out_Value,
                0.5f, 1e-5f);
}

TEST(SoundGraphValues, GetPicksOnTriggerAndWrapsItsIndex)
{
    // Index 4 wraps to 4 % 3 = 1. Index -1 lands on the first element, not on the last.
    const std::pair<int32_t, int32_t> cases[] = {{1, 20}, {4, 20}, {-1, 10}};
    for (const auto& [index, element] : cases) {
        SoundGraphWiring wiring;
        EXPECT_EQ(RunNode<Get<int32_t>>(wiring, {{"Array", IntArray({10, 20, 30})}, {"Index", index}}).out_Element, element)
            << index;
    }
    SoundGraphWiring single;
    // A plain value on the array input counts as an array of one element, so index 5 also finds
    // it.
    EXPECT_EQ(RunNode<Get<int32_t>>(single, {{"Array", int32_t(42)}, {"Index", int32_t(5)}}).out_Element, 42);

    SoundGraphWiring wiring;
    wiring.Input("Index", int32_t(0));
    Get<float>& get = wiring.Add<Get<float>>();
    wiring.Default(get, "Array", GraphValue::CreateArray(3, [](uint32_t i) { return GraphValue::Value(0.5f * float(i)); }));
    wiring.InputTo("Index", get, "Index");
    wiring.Listen(get, "OnTrigger");
    wiring.Start(false);
    // The index changes after the start, where element 0 was picked. The frame that follows must
    // still show that pick, because a new index alone does not cause another.
    wiring.Graph->SendInputValue(Identifier("Index"), int32_t(2), false);
    wiring.Run(1);
    EXPECT_EQ(get.out_Element, 0.0f); // not before "Trigger"
    Raise(get, "Trigger");
    wiring.Run(1);
    EXPECT_EQ(get.out_Element, 1.0f);
    // One event for one trigger: the pick made at the start raises none. The event carries the
    // chosen element, 0.5 * 2 = 1.0, as its value.
    ASSERT_EQ(wiring.Probe().Events.size(), 1u);
    EXPECT_EQ(wiring.Probe().Events[0].Value, 1.0f);
}

TEST(SoundGraphValues, GetRandomDrawsFromItsSeedAndEdgeArraysStayPut)
{
    SoundGraphWiring four;
    GetRandom<int32_t>& random = RunNode<GetRandom<int32_t>>(four, {{"Array", IntArray({1, 2, 3, 4})}, {"Seed", int32_t(4321)}}, 0);
    // No frame has run, so the start itself draws. It moves the state two steps from the seed,
    // 4321 to 208578991 to 913132737.
    EXPECT_EQ(random.out_Element, 1);
    EXPECT_EQ(random.GetState(), 913132737);

    SoundGraphWiring one;
    GetRandom<int32_t>& single = RunNode<GetRandom<int32_t>>(one, {{"Array", IntArray({7})}, {"Seed", int32_t(4321)}}, 0);
    one.Listen(single, "OnNext");
    const int32_t state = single.GetState();
    // Each "Next" needs its own frame, since two raised before one frame would count once. With a
    // single element there is nothing to draw: OnNext still fires five times, but the state must
    // not move.
    for (int i = 0; i < 5; ++i) {
        Raise(single, "Next");
        one.Run(1);
    }
    EXPECT_EQ(single.out_Element, 7);
    EXPECT_EQ(single.GetState(), state);
    EXPECT_EQ(one.Probe().Count("OnNext"), 5u);

    SoundGraphWiring none;
    GetRandom<float>& empty = RunNode<GetRandom<float>>(none, {{"Array", GraphValue::CreateEmptyArray()}, {"Seed", int32_t(4321)}}, 0);
    Raise(empty, "Next");
    none.Run(1);
    EXPECT_EQ(empty.out_Element, 0.0f);
    // With an empty array the element stays 0, and the start and the "Next" together advance the
    // state by one step, not by one for each.
    EXPECT_EQ(empty.GetState(), NextRandomState(4321));
}

TEST(SoundGraphValues, RandomIntStaysWithinItsBounds)
{
    auto draws = [](int32_t min, int32_t max, int count) {
        SoundGraphWiring wiring;
        Random<int32_t>& random = RunNode<Random<int32_t>>(wiring, {{"Min", min}, {"Max", max}, {"Seed", int32_t(4321)}}, 0);
        std::vector<int32_t> values;
        for (int i = 0; i < count; ++i) {
            Raise(random, "Next");
            wiring.Run(1);
            values.push_back(random.out_Value);
        }
        return values;
    };
    EXPECT_EQ(draws(3, 3, 3), (std::vector<int32_t>{3, 3, 3}));
    // With reversed bounds the result is the minimum, 5.
    EXPECT_EQ(draws(5, 1, 2), (std::vector<int32_t>{5, 5}));
    bool negative = false, positive = false;
    // The width of this range, 2^32 - 1, overflows int32_t. Values well into both signs show that
    // the draw still spreads over the range instead of collapsing to one side.
    for (int32_t value : draws(INT32_MIN, INT32_MAX, 64)) {
        negative |= value < -1000000;
        positive |= value > 1000000;
    }
    EXPECT_TRUE(negative && positive);
    for (int32_t value : draws(-2, 2, 200))
        EXPECT_TRUE(value >= -2 && value <= 2) << value;
}

TEST(SoundGraphTriggers, EnvelopeAttacksAndDecaysOverItsTimes)
{
    SoundGraphWiring wiring;
    ADEnvelope& envelope = RunNode<ADEnvelope>(wiring, {{"AttackTime", 0.5f}, {"DecayTime", 0.5f}, {"AttackCurve", 1.0f},
                                                    {"DecayCurve", 1.0f}, {"Looping", false}}, 0);
    wiring.Listen(envelope, "OnComplete");
    Raise(envelope, "Trigger");
    size_t peak = 0, end = 0;
    // `peak` and `end` keep the first frame that matches, counted from 1. `end` waits for `peak`
    // because the level is also 0 before the attack. The loop runs past the expected 48000 frames,
    // so a second round or another OnComplete would be noticed.
    for (size_t frame = 0; frame < 60000; ++frame) {
        wiring.Run(1);
        if (!peak && envelope.out_OutEnvelope == 1.0f)
            peak = frame + 1;
        if (peak && !end && envelope.out_OutEnvelope == 0.0f)
            end = frame + 1;
    }
    // The level adds its step in single precision: 24,000 steps of 1/24000 land a few frames late.
    EXPECT_NEAR(double(peak), 24000.0, 3.0);
    EXPECT_NEAR(double(end - peak), 24000.0, 3.0);
    EXPECT_EQ(wiring.Probe().Count("OnComplete"), 1u);
    EXPECT_EQ(envelope.out_OutEnvelope, 0.0f);
    EXPECT_EQ(envelope.CurrentPhase, ADEnvelope::Idle);
}

TEST(SoundGraphTriggers, EnvelopeEdgeShapesAndLooping)
{
    auto envelope = [](SoundGraphWiring& wiring, float attack, float attackCurve, float decayCurve, bool looping, float decay = 0.01f) -> ADEnvelope& {
        ADEnvelope& node = RunNode<ADEnvelope>(wiring, {{"AttackTime", attack}, {"DecayTime", decay}, {"AttackCurve", attackCurve},
                                                    {"DecayCurve", decayCurve}, {"Looping", looping}}, 0);
        wiring.Listen(node, "OnComplete");
        wiring.Listen(node, "OnTrigger");
        Raise(node, "Trigger");
        return node;
    };
    SoundGraphWiring instant;
    ADEnvelope& at = envelope(instant, 0.0f, 1.0f, 1.0f, false);
    // An attack of zero length takes no frame of its own: the first frame is at full level and
    // already in the decay.
    instant.Run(1);
    EXPECT_EQ(at.out_OutEnvelope, 1.0f);
    EXPECT_EQ(at.CurrentPhase, ADEnvelope::Decay);

    SoundGraphWiring flatAttack;
    ADEnvelope& flat = envelope(flatAttack, 0.01f, 0.0f, 1.0f, false);
    // A curve of 0 flattens the attack to full level. The attack lasts 0.01 * 48000 = 480 frames,
    // and the loop stops one short of its end.
    for (int frame = 0; frame < 479; ++frame) {
        flatAttack.Run(1);
        ASSERT_EQ(flat.out_OutEnvelope, 1.0f) << frame;
    }
    SoundGraphWiring flatDecay;
    ADEnvelope& zero = envelope(flatDecay, 0.0f, 1.0f, 0.0f, false);
    // Skips the frame at full level left by the instant attack, plus one frame to enter the decay.
    // With a curve of 0 the decay is then at 0 throughout.
    flatDecay.Run(2);
    for (int frame = 0; frame < 470; ++frame) {
        flatDecay.Run(1);
        ASSERT_EQ(zero.out_OutEnvelope, 0.0f) << frame;
    }
    SoundGraphWiring looping;
    envelope(looping, 0.01f, 1.0f, 1.0f, true);
    looping.Run(5040); // 0.105 s: five attack and decay rounds of 20 ms
    // A round takes 960 frames, so five end near frame 4800, and the spare 240 absorb late steps
    // without reaching a sixth. Each round raises OnComplete, but restarting the loop does not
    // raise OnTrigger again.
    EXPECT_EQ(looping.Probe().Count("OnComplete"), 5u);
    EXPECT_EQ(looping.Probe().Count("OnTrigger"), 1u);
}

TEST(SoundGraphTriggers, RepeatTriggerFiresOnStartThenEveryPeriod)
{
    SoundGraphWiring wiring;
    RepeatTrigger& repeat = RunNode<RepeatTrigger>(wiring, {{"Period", 0.01f}}, 0);
    wiring.Listen(repeat, "Trigger");
    // Ten idle frames show that nothing fires before "Start" and put the first trigger at frame
    // 10. The 1500 frames after that hold triggers near 10, 490, 970 and 1450.
    wiring.Run(10);
    Raise(repeat, "Start");
    wiring.Run(1500);
    const std::vector<uint64_t> frames = wiring.Probe().Frames("Trigger");
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], 10u);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_NEAR(double(frames[i] - frames[i - 1]), 480.0, 1.0);

    SoundGraphWiring once;
    RepeatTrigger& stopped = RunNode<RepeatTrigger>(once, {{"Period", 0.01f}}, 0);
    once.Listen(stopped, "Trigger");
    // Both events are pending in the same frame. The start still fires its immediate trigger, and
    // the stop then keeps the ones due near frames 480 and 960 from coming.
    Raise(stopped, "Start");
    Raise(stopped, "Stop");
    once.Run(1000);
    EXPECT_EQ(once.Probe().Count("Trigger"), 1u);
}

TEST(SoundGraphTriggers, TriggerCounterStepsAndResets)
{
    struct Case {
        int32_t ResetCount;
        std::vector<float> Values;
        size_t Resets;
    };
    // With a reset count of 3, the third trigger brings the value back to 10 in its own frame, so
    // 16 is never seen. A count of 0 does not reset, and a negative one resets on each trigger.
    // OnTrigger fires for all four triggers, also for those that reset.
    const Case cases[] = {{3, {12.0f, 14.0f, 10.0f, 12.0f}, 1}, {0, {12.0f, 14.0f, 16.0f, 18.0f}, 0}, {-1, {10.0f, 10.0f, 10.0f, 10.0f}, 4}};
    for (const Case& c : cases) {
        SoundGraphWiring wiring;
        TriggerCounter& counter =
            RunNode<TriggerCounter>(wiring, {{"StartValue", 10.0f}, {"StepSize", 2.0f}, {"ResetCount", c.ResetCount}}, 0);
        wiring.Listen(counter, "OnTrigger");
        wiring.Listen(counter, "OnReset");
        std::vector<float> values;
        for (int i = 0; i < 4; ++i) {
            Raise(counter, "Trigger");
            wiring.Run(1);
            values.push_back(counter.out_Value);
        }
        EXPECT_EQ(values, c.Values) << c.ResetCount;
        EXPECT_EQ(wiring.Probe().Count("OnTrigger"), 4u);
        EXPECT_EQ(wiring.Probe().Count("OnReset"), c.Resets) << c.ResetCount;
    }
}

TEST(SoundGraphTriggers, DelayedTriggerWaitsItsDelayAndResetDropsIt)
{
    SoundGraphWiring wiring;
    DelayedTrigger& delayed = RunNode<DelayedTrigger>(wiring, {{"DelayTime", 0.01f}}, 0);
    wiring.Listen(delayed, "DelayedTrigger");
    wiring.Listen(delayed, "OnReset");
    Raise(delayed, "Trigger");
    wiring.Run(1000);
    ASSERT_EQ(wiring.Probe().Frames("DelayedTrigger").size(), 1u);
    EXPECT_NEAR(double(wiring.Probe().Frames("DelayedTrigger")[0]), 480.0, 1.0);

    // Trigger and reset meet in one frame, and the reset wins: the delay just started is dropped.
    // The single recorded frame is still the one from the first half of the test.
    Raise(delayed, "Trigger");
    Raise(delayed, "Reset");
    wiring.Run(1000);
    EXPECT_EQ(wiring.Probe().Frames("DelayedTrigger").size(), 1u);
    EXPECT_EQ(wiring.Probe().Count("OnReset"), 1u);
}
