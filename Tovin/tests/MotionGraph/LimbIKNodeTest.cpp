#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <mujoco/mujoco.h>

#include "MotionGraph/LimbFixtures.h"
#include "MotionGraph/MotionGraphTestSupport.h"
#include "MotionGraph/TextModel.h"
#include "Support/LogCapture.h"
#include "Tovin/MotionGraph/IK/ModelFrame.h"
#include "Tovin/MotionGraph/Nodes/LimbIK.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"

using namespace Tovin;
using MotionGraph::LimbIK;
using Testing::ArmXml;
using Testing::NodeHarness;
using Testing::TextModel;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A MuJoCo-space point as the engine-space (Y-up) input that maps onto it with the robot origin at 0.
glm::vec3 Engine(const glm::dvec3& model) { return glm::vec3(float(model.x), float(model.z), float(-model.y)); }

glm::dvec3 Point(const mjtNum* v) { return glm::dvec3(v[0], v[1], v[2]); }

// A limb IK node made by the catalogue on a model, its inputs bound to values the test changes between frames.
struct Limb {
    TextModel Arm;
    NodeHarness Node;
    LimbIK& Ik;

    Limb(const std::string& xml, const char* endSite, int root = -1)
        : Arm(xml), Node("LimbIK", uint32_t(Arm.Model->nq), uint32_t(Arm.Model->nv)),
          Ik(static_cast<LimbIK&>(*Node.Node))
    {
        MotionGraph::SetRobotOrigin(glm::vec3(0.0f));
        Node.Set("TargetPosition", Utils::MakeVec3Value(glm::vec3(0.0f)))
            .Set("SolveOrientation", false)
            .Set("TargetOrientation", Utils::MakeVec3Value(glm::vec3(0.0f)))
            .Set("PoleTarget", Utils::MakeVec3Value(glm::vec3(0.0f)))
            .Set("PoleWeight", 0.0f)
            .Set("ChainRoot", int32_t(root))
            .Set("EndEffector", int32_t(Arm.Site(endSite)));
    }
    Limb& Vector(const char* pin, const glm::vec3& value)
    {
        std::memcpy(Node.Input(pin).GetRawData(), &value, sizeof(value));
        return *this;
    }
    Limb& Start()
    {
        Node.Init(Arm.Model, Arm.Data);
        return *this;
    }
    Limb& Target(const glm::vec3& engine) { return Vector("TargetPosition", engine); }
    Limb& Process(int frames = 1)
    {
        for (int i = 0; i < frames; i++)
            Node.Process(0.02f);
        return *this;
    }
    const MotionGraph::JointStates& Out() const { return Node.OutJointStates(); }
    std::vector<double> ChainOut() const
    {
        std::vector<double> values;
        for (int32_t p : Ik.Chain.QposAddresses)
            values.push_back(Out().Positions()[p]);
        return values;
    }
    // Where the live pose with the output's chain entries puts a site, computed on data of its own.
    glm::dvec3 SiteOf(const char* site) const
    {
        mjData* posed = mj_makeData(Arm.Model);
        std::copy_n(Arm.Data->qpos, Arm.Model->nq, posed->qpos);
        for (int32_t p : Ik.Chain.QposAddresses)
            posed->qpos[p] = Out().Positions()[p];
        mj_fwdPosition(Arm.Model, posed);
        const glm::dvec3 at = Point(posed->site_xpos + 3 * (Arm.Site(site) - Arm.Model->nbody));
        mj_deleteData(posed);
        return at;
    }
    double SquaredErrorTo(const glm::dvec3& model) const
    {
        const glm::dvec3 d = SiteOf("tip") - model;
        return glm::dot(d, d);
    }
};

} // namespace

// Connected or not, the tip reaches the target; the chain's velocities are zeroed and every other entry is the
// input's (or, without one, the rest pose: the free base standing at (0, 0, 1)), the motion fields 0.
TEST(LimbIKSolve, AReachableTargetIsReachedAndEverythingElsePassesThrough)
{
    for (bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "input connected" : "no input");
        Limb limb(ArmXml(true), "tip");
        MotionGraph::JointStates in = MotionGraph::JointStates::CreateValue(10, 9);
        in.MotionDuration = 2.5f;
        in.MotionTimePos = 1.0f;
        for (size_t i = 0; i < in.Values.size(); i++)
            in.Values[i] = 0.25 * double(i + 1);
        if (connected)
            limb.Node.Node->Streams.InStreams.at(Identifier("JointStates")) = MotionGraph::JointStatesView(in);
        const glm::dvec3 target = {0.4, 0.0, 1.3};
        limb.Start().Target(Engine(target)).Process();

        EXPECT_EQ(limb.Ik.Solves, 1u);
        EXPECT_LE(limb.SquaredErrorTo(target), 1e-6);
        const MotionGraph::JointStates& out = limb.Out();
        const std::vector<double> rest = {0, 0, 1, 1, 0, 0, 0};
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(out.Positions()[i], connected ? in.Values[size_t(i)] : rest[size_t(i)]) << i;
        for (int d = 0; d < 9; d++)
            EXPECT_EQ(out.Velocities()[d], connected && d < 6 ? in.Velocities()[d] : 0.0) << d;
        EXPECT_EQ(limb.ChainOut(), limb.Ik.Chain.Solution);
        EXPECT_EQ(out.MotionDuration, 0.0f);
        EXPECT_EQ(out.MotionTimePos, 0.0f);
    }
}

TEST(LimbIKSolve, ATargetAtTheTipConvergesInTheFirstAttemptWithoutMoving)
{
    Limb limb(ArmXml(false), "tip");
    const std::vector<double> live = {0.3, -0.4, 0.2};
    std::copy(live.begin(), live.end(), limb.Arm.Data->qpos);
    mj_fwdPosition(limb.Arm.Model, limb.Arm.Data);
    const glm::dvec3 tip = Point(limb.Arm.Data->site_xpos + 3 * (limb.Arm.Site("tip") - limb.Arm.Model->nbody));
    limb.Start().Target(Engine(tip)).Process();
    EXPECT_EQ(limb.Ik.Solves, 1u);
    EXPECT_EQ(limb.ChainOut(), live);
    EXPECT_EQ(limb.Ik.ForwardPasses, 2u) << "the converged check and the final state: one attempt, no step";
}

// 2 m above the shoulder of a 0.8 m arm: the best reach points straight up, 1.2 m short; nothing is logged.
TEST(LimbIKSolve, AnUnreachableTargetKeepsTheBestAttemptSilently)
{
    Testing::LogCapture log;
    Limb limb(ArmXml(false), "tip");
    const glm::dvec3 target = {0.0, 0.0, 2.0};
    limb.Start().Target(Engine(target)).Process();
    EXPECT_EQ(limb.Ik.Solves, 1u);
    EXPECT_NEAR(limb.SquaredErrorTo(target), 1.2 * 1.2, 1e-3);
    EXPECT_EQ(log.Text(), "");
}

TEST(LimbIKSolve, SolvesOnlyWhenAnInputMovesBeyondItsTolerance)
{
    Limb limb(ArmXml(false), "tip");
    glm::vec3 target = Engine({0.4, 0.0, 0.3});
    limb.Start().Target(target);
    struct Step {
        const char* Name;
        std::function<void()> Change;
        uint32_t NewSolves;
    };
    const Step steps[] = {
        {"first frame", [] {}, 1},
        {"nothing changed", [] {}, 0},
        {"target moved 0.0005", [&] { limb.Target(target += glm::vec3(0.0005f, 0.0f, 0.0f)); }, 0},
        {"target moved 0.002", [&] { limb.Target(target += glm::vec3(0.0f, 0.002f, 0.0f)); }, 1},
        {"orientation, not solved", [&] { limb.Vector("TargetOrientation", {10.0f, 0.0f, 0.0f}); }, 1},
        {"pole weight 0 to 0.5", [&] { limb.Node.Input("PoleWeight").Set(0.5f); }, 1},
        {"pole target moved 0.0005", [&] { limb.Vector("PoleTarget", {0.0005f, 0.0f, 0.0f}); }, 0},
        {"solve orientation", [&] { limb.Node.Input("SolveOrientation").Set(true); }, 1},
        {"chain root", [&] { limb.Node.Input("ChainRoot").Set(int32_t(limb.Arm.Body("lower"))); }, 1},
    };
    uint32_t solves = 0;
    for (const Step& step : steps) {
        const std::vector<double> before = limb.ChainOut();
        step.Change();
        limb.Process();
        solves += step.NewSolves;
        EXPECT_EQ(limb.Ik.Solves, solves) << step.Name;
        if (step.NewSolves == 0)
            EXPECT_EQ(limb.ChainOut(), before) << step.Name << ": the stored solution again";
    }
}

// A twist about x at the shoulder swings the bent arm's elbow around the shoulder-to-tip axis. The tip already
// sits on its target, so only the pole task moves it: the elbow below the axis turns towards a pole beside it.
TEST(LimbIKSolve, ThePoleTurnsTheMiddleBodyTowardsThePolePoint)
{
    Limb limb(Testing::TwistArmXml(), "tip");
    const int shoulder = limb.Arm.Model->jnt_qposadr[limb.Arm.Joint("shoulder")];
    limb.Arm.Data->qpos[shoulder] = 0.5;
    limb.Arm.Data->qpos[shoulder + 1] = -1.0;
    limb.Arm.Data->qpos[shoulder + 2] = 0.5;
    mj_fwdPosition(limb.Arm.Model, limb.Arm.Data);
    const glm::dvec3 tip = Point(limb.Arm.Data->site_xpos + 3 * (limb.Arm.Site("tip") - limb.Arm.Model->nbody));
    const glm::dvec3 pole = {0.36, 1.0, 0.0};
    limb.Start().Target(Engine(tip)).Vector("PoleTarget", Engine(pole));
    limb.Node.Input("PoleWeight").Set(0.5f);

    std::vector<double> e;
    auto poleAngle2 = [&](const mjData* data) {
        return LimbIK::EvaluateErrors(data, limb.Ik.Chain, MotionGraph::ToModelFrame(Engine(tip), glm::vec3(0.0f)),
            false, pole, 0.5f, e)
            .PoleAngle;
    };
    limb.Process();
    const double start = poleAngle2(limb.Arm.Data);
    EXPECT_NEAR(start, std::pow(std::acos(0.0), 2), 1e-6) << "a quarter turn away";

    mjData* posed = mj_makeData(limb.Arm.Model);
    std::copy_n(limb.Out().Positions(), limb.Arm.Model->nq, posed->qpos);
    mj_fwdPosition(limb.Arm.Model, posed);
    EXPECT_LT(poleAngle2(posed), 0.1 * start);
    mj_deleteData(posed);
    EXPECT_LE(limb.SquaredErrorTo(tip), 1e-6);
    EXPECT_NE(limb.ChainOut()[0], 0.0) << "the twist moved";
}

// While an input the solve would use is NaN or infinite no attempt runs and the stored solution is written; a
// finite input afterwards differs from the cached NaN and solves again, even back at the earlier target.
TEST(LimbIKSolve, NonFiniteInputsSolveNothing)
{
    Limb weight(ArmXml(false), "tip");
    weight.Start().Target(Engine({0.4, 0.0, 0.3}));
    weight.Node.Input("PoleWeight").Set(NaN);
    weight.Process(100);
    EXPECT_EQ(weight.Ik.Solves, 0u);
    EXPECT_EQ(weight.Ik.ForwardPasses, 0u);
    EXPECT_EQ(weight.ChainOut(), std::vector<double>(3, 0.0));
    weight.Node.Input("PoleWeight").Set(0.0f);
    weight.Process(2);
    EXPECT_EQ(weight.Ik.Solves, 1u);

    const glm::vec3 target = Engine({0.4, 0.0, 0.3});
    const float inf = std::numeric_limits<float>::infinity();
    for (const glm::vec3& bad : {glm::vec3(NaN, 0.3f, 0.0f), glm::vec3(0.4f, inf, 0.0f)}) {
        Limb limb(ArmXml(false), "tip");
        limb.Start().Target(target).Process();
        const std::vector<double> solved = limb.ChainOut();
        limb.Target(bad).Process(3);
        EXPECT_EQ(limb.Ik.Solves, 1u);
        EXPECT_EQ(limb.ChainOut(), solved);
        limb.Target(target).Process(2);
        EXPECT_EQ(limb.Ik.Solves, 2u);
    }

    // A NaN orientation matters only while the orientation is solved.
    Limb orientation(ArmXml(false), "tip");
    orientation.Start().Target(target).Vector("TargetOrientation", {NaN, 0.0f, 0.0f}).Process();
    EXPECT_EQ(orientation.Ik.Solves, 1u);
    orientation.Node.Input("SolveOrientation").Set(true);
    orientation.Process(3);
    EXPECT_EQ(orientation.Ik.Solves, 1u);
}

// The restarts move limited hinges and slides only; a limited ball joint keeps its live quaternion, whose
// components the range does not describe. Attempts 2 and 3 restart the generator: opposite offsets.
TEST(LimbIKSolve, RestartsMoveOnlyLimitedHingesAndSlides)
{
    TextModel arm(Testing::BallArmXml);
    ASSERT_TRUE(arm.Model);
    MotionGraph::JointChain chain;
    chain.Build(arm.Model, arm.Site("tip"), -1);
    ASSERT_EQ(chain.QposAddresses.size(), 5u);
    const std::vector<double> live = {0.9, 0.1, 0.3, 0.3, 0.3};
    std::vector<std::vector<double>> starts;
    int32_t random = 4321;
    for (int attempt = 0; attempt < 10; attempt++) {
        std::vector<double> qpos = live;
        LimbIK::StartPose(arm.Model, chain, attempt, random, qpos.data());
        EXPECT_EQ(std::vector<double>(qpos.begin(), qpos.begin() + 4), std::vector<double>(live.begin(), live.begin() + 4))
            << attempt;
        EXPECT_LE(std::abs(qpos[4]), 2.5) << attempt;
        starts.push_back(qpos);
    }
    EXPECT_EQ(starts[0][4], 0.3);
    EXPECT_EQ(starts[1][4], -0.3) << "mirrored about the middle of [-2.5, 2.5]";
    EXPECT_NE(starts[2][4], 0.0);
    EXPECT_EQ(starts[2][4], -starts[3][4]);
    EXPECT_NE(starts[4][4], starts[2][4]) << "the generator goes on";
}
