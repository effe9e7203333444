#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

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

namespace Tovin::MotionGraph {

namespace {

// Nodes sized by the model take (id, nq, nv); the small value nodes take the id alone.
template <typename T>
NodeProcessor* Make(UUID id, uint32_t nq, uint32_t nv)
{
    if constexpr (std::is_constructible_v<T, UUID, uint32_t, uint32_t>)
        return new T(id, nq, nv);
    else
        return new T(id);
}

// Keyed by the display name of the type name ("CheckGreaterEqual<float>" -> Check Greater Equal (Float)).
template <typename T>
std::pair<const Identifier, Factory::Creator> Entry(const char* typeName)
{
    return {Identifier(Utils::MakeDisplayName(typeName)), &Make<T>};
}

// Keyed by the text unchanged.
template <typename T>
std::pair<const Identifier, Factory::Creator> Whole(const char* keyText)
{
    return {Identifier(keyText), &Make<T>};
}

} // namespace

// In the order of the node types' catalogue. Never changed after static initialisation.
const std::unordered_map<Identifier, Factory::Creator> RegistryEntries = {
    {Identifier(Utils::MakeDisplayName("PolicyInferenceNode")), &Factory::CreatePolicyInferenceNode},
    Whole<Get<int64_t>>("Get (Motion)"),
    Whole<GetRandom<int64_t>>("Get Random (Motion)"),
    Entry<Get<float>>("Get<float>"),
    Entry<Get<int32_t>>("Get<int>"),
    Entry<BlendSpace>("BlendSpace"),
    Entry<BlendSpaceVertex>("BlendSpaceVertex"),
    Entry<ConditionalBlend>("ConditionalBlend"),
    Entry<OneShot>("OneShot"),
    Entry<JointStatesBlend>("JointStatesBlend"),
    Entry<RangedBlend>("RangedBlend"),
    Entry<LimbIK>("LimbIK"),
    Entry<SetJointRotation>("SetJointRotation"),
    Entry<And>("And"),
    Entry<CheckEqual<float>>("CheckEqual<float>"),
    Entry<CheckEqual<int32_t>>("CheckEqual<int>"),
    Entry<CheckGreater<float>>("CheckGreater<float>"),
    Entry<CheckGreater<int32_t>>("CheckGreater<int>"),
    Entry<CheckGreaterEqual<float>>("CheckGreaterEqual<float>"),
    Entry<CheckGreaterEqual<int32_t>>("CheckGreaterEqual<int>"),
    Entry<CheckLess<float>>("CheckLess<float>"),
    Entry<CheckLess<int32_t>>("CheckLess<int>"),
    Entry<CheckLessEqual<float>>("CheckLessEqual<float>"),
    Entry<CheckLessEqual<int32_t>>("CheckLessEqual<int>"),
    Entry<CheckNotEqual<float>>("CheckNotEqual<float>"),
    Entry<CheckNotEqual<int32_t>>("CheckNotEqual<int>"),
    Entry<Not>("Not"),
    Entry<Or>("Or"),
    Entry<Add<float>>("Add<float>"),
    Entry<Add<int32_t>>("Add<int>"),
    Entry<Clamp<float>>("Clamp<float>"),
    Entry<Clamp<int32_t>>("Clamp<int>"),
    Entry<Divide<float>>("Divide<float>"),
    Entry<Divide<int32_t>>("Divide<int>"),
    Entry<Log>("Log"),
    Entry<MapRange<float>>("MapRange<float>"),
    Entry<MapRange<int32_t>>("MapRange<int>"),
    Entry<Max<float>>("Max<float>"),
    Entry<Max<int32_t>>("Max<int>"),
    Entry<Min<float>>("Min<float>"),
    Entry<Min<int32_t>>("Min<int>"),
    Entry<MinJerkCurve>("MinJerkCurve"),
    Entry<Modulo>("Modulo"),
    Entry<Multiply<float>>("Multiply<float>"),
    Entry<Multiply<int32_t>>("Multiply<int>"),
    Entry<Power>("Power"),
    Entry<SplitVec3>("SplitVec3"),
    Entry<MakeVec3>("MakeVec3"),
    Entry<Subtract<float>>("Subtract<float>"),
    Entry<Subtract<int32_t>>("Subtract<int>"),
    Entry<CurrentPose>("CurrentPose"),
    Entry<MotionPlayer>("MotionPlayer"),
    Entry<RestPose>("RestPose"),
    Entry<SampleMotion>("SampleMotion"),
    Entry<StoredPose>("StoredPose"),
    Entry<QuickState>("QuickState"),
    Entry<State>("State"),
    Entry<StateMachine>("StateMachine"),
    Whole<TransitionNode>("Transition"),
    Entry<BoolTrigger>("BoolTrigger"),
};

const std::unordered_map<Identifier, Factory::Creator>& Factory::Registry = RegistryEntries;

} // namespace Tovin::MotionGraph
