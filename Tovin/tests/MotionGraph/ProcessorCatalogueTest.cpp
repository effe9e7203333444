/*
 * Pins down the node factory's catalogue: which key texts it knows, which class each creator
 * makes, and how the model's sizes reach a node. A table pairs each key with a type test, and its
 * length is compared with the registry's, so adding or removing a node type means changing the
 * table too. Keys are looked up as Identifier hashes of display names such as "Check Greater Equal
 * (Float)", not of C++ type names. The last test builds one node with real sizes and reads them
 * back from the record and from its output stream.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tovin/Core/StringUtils.h"
#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/MotionGraph/Nodes/LimbIK.h"
#include "Tovin/MotionGraph/Nodes/BlendNodes.h"
#include "Tovin/MotionGraph/Nodes/BlendSpace.h"
#include "Tovin/MotionGraph/Nodes/LogicNodes.h"
#include "Tovin/MotionGraph/Nodes/MathNodes.h"
#include "Tovin/MotionGraph/Nodes/MinJerkCurve.h"
#include "Tovin/MotionGraph/Nodes/MotionPlayer.h"
#include "Tovin/MotionGraph/Nodes/PoseSources.h"
#include "Tovin/MotionGraph/Nodes/SelectionNodes.h"
#include "Tovin/MotionGraph/Nodes/SetJointRotation.h"
#include "Tovin/MotionGraph/Nodes/StateMachine.h"
#include "Tovin/MotionGraph/Nodes/VectorNodes.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"

using namespace Tovin;
using namespace Tovin::MotionGraph;

namespace {

// One expected catalogue entry. The type test is held in a std::function so that rows for
// unrelated classes fit in one vector.
struct Row {
    const char* Key;
    std::function<bool(NodeProcessor*)> IsItsClass;
};

template <typename T>
Row Of(const char* key)
{
    // The type exists only inside this captureless lambda. A dynamic_cast gives null for an object
    // of another class, so a key wired to the wrong creator fails its row.
    return {key, [](NodeProcessor* node) { return dynamic_cast<T*>(node) != nullptr; }};
}

} // namespace

// Every key text finds its creator, which makes its class also without a model (nq = nv = 0).
TEST(ProcessorCatalogue, EachKeyMakesItsClass)
{
    // A template node has one row for each registered argument. The suffix in the key names the
    // argument: float is "(Float)", int32_t is "(Int)" and int64_t is "(Motion)".
    const std::vector<Row> rows = {
        Of<MotionGraph::PolicyInferenceNode>("Policy Inference Node"), Of<Get<int64_t>>("Get (Motion)"), Of<GetRandom<int64_t>>("Get Random (Motion)"),
        Of<Get<float>>("Get (Float)"), Of<Get<int32_t>>("Get (Int)"), Of<LimbIK>("LimbIK"), Of<BlendSpace>("Blend Space"),
        Of<BlendSpaceVertex>("Blend Space Vertex"), Of<ConditionalBlend>("Conditional Blend"), Of<OneShot>("One Shot"),
        Of<JointStatesBlend>("Joint States Blend"), Of<RangedBlend>("Ranged Blend"), Of<And>("And"),
        Of<CheckEqual<float>>("Check Equal (Float)"), Of<CheckEqual<int32_t>>("Check Equal (Int)"),
        Of<CheckGreater<float>>("Check Greater (Float)"), Of<CheckGreater<int32_t>>("Check Greater (Int)"),
        Of<CheckGreaterEqual<float>>("Check Greater Equal (Float)"),
        Of<CheckGreaterEqual<int32_t>>("Check Greater Equal (Int)"), Of<CheckLess<float>>("Check Less (Float)"),
        Of<CheckLess<int32_t>>("Check Less (Int)"), Of<CheckLessEqual<float>>("Check Less Equal (Float)"),
        Of<CheckLessEqual<int32_t>>("Check Less Equal (Int)"), Of<CheckNotEqual<float>>("Check Not Equal (Float)"),
        Of<CheckNotEqual<int32_t>>("Check Not Equal (Int)"), Of<Not>("Not"), Of<Or>("Or"),
        Of<Add<float>>("Add (Float)"), Of<Add<int32_t>>("Add (Int)"), Of<Clamp<float>>("Clamp (Float)"),
        Of<Clamp<int32_t>>("Clamp (Int)"), Of<Divide<float>>("Divide (Float)"), Of<Divide<int32_t>>("Divide (Int)"),
        Of<Log>("Log"), Of<MapRange<float>>("Map Range (Float)"), Of<MapRange<int32_t>>("Map Range (Int)"),
        Of<Max<float>>("Max (Float)"), Of<Max<int32_t>>("Max (Int)"), Of<Min<float>>("Min (Float)"),
        Of<Min<int32_t>>("Min (Int)"), Of<MinJerkCurve>("Min Jerk Curve"), Of<Modulo>("Modulo"),
        Of<Multiply<float>>("Multiply (Float)"), Of<Multiply<int32_t>>("Multiply (Int)"), Of<Power>("Power"),
        Of<SplitVec3>("Split Vec3"), Of<MakeVec3>("Make Vec3"), Of<Subtract<float>>("Subtract (Float)"),
        Of<Subtract<int32_t>>("Subtract (Int)"), Of<CurrentPose>("Current Pose"), Of<MotionPlayer>("Motion Player"),
        Of<RestPose>("Rest Pose"), Of<SampleMotion>("Sample Motion"), Of<StoredPose>("Stored Pose"),
        Of<QuickState>("Quick State"), Of<State>("State"), Of<StateMachine>("State Machine"),
        Of<TransitionNode>("Transition"), Of<BoolTrigger>("Bool Trigger"), Of<SetJointRotation>("Set Joint Rotation"),
    };
    // Equal sizes, together with the lookup of each row below, mean the registry holds no key that
    // the table leaves out. A new node type needs a row and a higher count here.
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_EQ(Factory::Registry.size(), rows.size());
    for (const Row& row : rows) {
        // Has to stop the test on failure, since at() on the next line would throw for an unknown
        // key.
        ASSERT_TRUE(Factory::Contains(Identifier(row.Key))) << row.Key;
        // The creator hands back a raw pointer that the caller owns. The id 3 is passed in only to
        // be found again on the node below.
        std::unique_ptr<NodeProcessor> node(Factory::Registry.at(Identifier(row.Key))(UUID(3), 0, 0));
        EXPECT_TRUE(row.IsItsClass(node.get())) << row.Key;
        EXPECT_EQ(uint64_t(node->ID), 3u);
    }
    // The display name is what a node record's type hashes, not the type name.
    EXPECT_EQ(Utils::MakeDisplayName("CheckGreaterEqual<float>"), "Check Greater Equal (Float)");
    // Near misses that must not resolve: the C++ spelling, a name without its space, and a
    // template name without its argument suffix.
    EXPECT_FALSE(Factory::Contains(Identifier("CheckGreaterEqual<float>")));
    EXPECT_FALSE(Factory::Contains(Identifier("StateMachine")));
    EXPECT_FALSE(Factory::Contains(Identifier("Get")));
}

TEST(ProcessorCatalogue, PoseSourcesAreSizedByTheModel)
{
    // Sizes that differ, 7 positions and 6 velocities, so swapped arguments would be noticed.
    std::unique_ptr<NodeProcessor> node(Factory::Registry.at(Identifier("Rest Pose"))(UUID(1), 7, 6));
    const JointStates& states = static_cast<RestPose&>(*node).out_JointStates;
    EXPECT_EQ(states.NQ, 7u);
    EXPECT_EQ(states.NV, 6);
    // One value for each position and each velocity: 7 + 6 = 13.
    EXPECT_EQ(states.Values.size(), 13u);
    // The stream is there straight after construction, without Init, and its key is the member's
    // name without the "out_" prefix.
    const GraphValue::ValueView out = node->Streams.OutStreams.at(Identifier("JointStates"));
    EXPECT_EQ(out["Nq"].GetInt32(), 7) << "the view reads the record's header";
    EXPECT_EQ(out["Nv"].GetInt32(), 6);
}
