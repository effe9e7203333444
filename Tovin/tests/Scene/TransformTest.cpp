/*
 * Checks how a transform stores its rotation and how parent and child transforms combine.
 * SetRotation is tested first, as it keeps a quaternion and a set of Euler angles in step.
 * TransformHierarchy is then run in both directions: Compose turns a parent's world values and a
 * child's local ones into world values, and DeriveLocalTransform undoes that. The scene's own
 * world-space getters and setter are checked against the same numbers. The last test runs in a
 * separate process, because it looks at a warning that is given once per process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <glm/gtc/quaternion.hpp>

#include "SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Scene/Components/EulerAngles.h"
#include "Tovin/Scene/TransformHierarchy.h"

using namespace Tovin;

namespace {

// Taken from EulerAngles and not written out again, so that the exact comparisons with Wrap's
// results use the very same float.
constexpr float Pi = EulerAngles::Pi;

// Degrees may go past 360. A quaternion holds half the angle, so AboutY(360) has w = cos(180
// degrees) = -1: the same orientation as no turn, with the opposite sign.
glm::quat AboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)); }

// The range is half open: -Pi is allowed and Pi is not, so a half turn has a single spelling.
void ExpectInRange(const glm::vec3& euler)
{
    for (int i = 0; i < 3; i++) {
        EXPECT_GE(euler[i], -Pi) << i;
        EXPECT_LT(euler[i], Pi) << i;
    }
}

// Parent at (1, 0, 0), 90 degrees about z, scale 2; child at (1, 0, 0).
struct TwoLevels {
    // Members are initialised in the order they are declared, and the two entities are made from
    // the scene, so TheScene has to stay first and Parent has to stay before Child.
    Ref<Scene> TheScene = Ref<Scene>::Create("Transforms", false, false);
    Entity Parent = TheScene->CreateEntity("Parent");
    Entity Child = TheScene->CreateChildEntity(Parent, "Child");
    TwoLevels()
    {
        TransformComponent& parent = Parent.GetComponent<TransformComponent>();
        parent.Translation = {1.0f, 0.0f, 0.0f};
        parent.SetRotation(glm::angleAxis(Pi / 2.0f, glm::vec3(0.0f, 0.0f, 1.0f)));
        parent.Scale = glm::vec3(2.0f);
        Child.GetComponent<TransformComponent>().Translation = {1.0f, 0.0f, 0.0f};
    }
};

} // namespace

// The same orientation has several Euler triples. This test pins down that SetRotation picks the
// one close to the angles held before, so a steady turn gives no jumps.
TEST(TransformTest, SetRotationKeepsEulerAnglesContinuous)
{
    TransformComponent transform;
    // Angles that do not match the rotation are put in first, so the zeros expected below must
    // have been written by SetRotation.
    transform.RotationEuler = {0.3f, 0.2f, 0.1f};
    // A zero quaternion has no direction and cannot be normalised; it is stored as the identity,
    // and the Euler angles are cleared with it.
    transform.SetRotation(glm::quat(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(transform.Rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(transform.RotationEuler, glm::vec3(0.0f));

    transform.SetRotation(AboutY(170.0f));
    EXPECT_NEAR(transform.RotationEuler.x, 0.0f, 1e-5f);
    EXPECT_NEAR(transform.RotationEuler.y, 2.96706f, 1e-5f);
    EXPECT_NEAR(transform.RotationEuler.z, 0.0f, 1e-5f);
    // The direct decomposition of the same rotation gives about (pi, 0.1745, pi), that is 10
    // degrees about y between two half turns. The sign of pi depends on rounding, hence the abs.
    const glm::vec3 direct = EulerAngles::FromQuaternion(transform.Rotation);
    EXPECT_NEAR(std::abs(direct.x), Pi, 1e-5f);
    EXPECT_NEAR(direct.y, 0.174533f, 1e-5f);

    TransformComponent turning;
    glm::vec3 previous = turning.RotationEuler;
    // 144 steps of 5 degrees make 720 degrees, two full turns. The second turn matters because the
    // quaternion has changed sign by then and returns to its start only after 720.
    for (int step = 1; step <= 144; step++) {
        turning.SetRotation(AboutY(5.0f * float(step)));
        ExpectInRange(turning.RotationEuler);
        // Wrap is needed before comparing: going from 175 to 180 degrees may move y from 3.054 to
        // -3.142, a raw difference of -6.196 but a real step of 0.087, which is under the limit of
        // 0.1.
        const glm::vec3 delta = turning.RotationEuler - previous;
        for (int i = 0; i < 3; i++)
            EXPECT_LT(std::abs(EulerAngles::Wrap(delta[i])), 0.1f) << "step " << step << " axis " << i;
        previous = turning.RotationEuler;
    }
    EXPECT_EQ(EulerAngles::Wrap(Pi), -Pi);
    EXPECT_EQ(EulerAngles::Wrap(-Pi), -Pi);
}

TEST(TransformTest, WorldTransformsComposeAndDeriveBack)
{
    TwoLevels levels;
    const TransformTRS root = TransformHierarchy::GetWorldTRS(*levels.TheScene, levels.Parent);
    EXPECT_EQ(root.Translation, glm::vec3(1.0f, 0.0f, 0.0f));

    // The child's (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved by the parent's
    // (1, 0, 0), which gives (1, 2, 0).
    const TransformTRS world = TransformHierarchy::GetWorldTRS(*levels.TheScene, levels.Child);
    EXPECT_NEAR(world.Translation.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.Translation.y, 2.0f, 1e-5f);
    EXPECT_NEAR(world.Translation.z, 0.0f, 1e-5f);
    EXPECT_EQ(world.Scale, glm::vec3(2.0f));
    const glm::mat4 matrix = levels.TheScene->GetWorldSpaceTransformMatrix(levels.Child);
    // glm matrices are indexed by column first, so [3][1] is the y of the translation.
    EXPECT_NEAR(matrix[3][1], 2.0f, 1e-5f);

    // This is a copy. The entity keeps its old translation until SetWorldSpaceTransform below, so
    // the final check can only pass if that setter wrote to it.
    TransformComponent local = levels.Child.GetComponent<TransformComponent>();
    local.Translation = {0.5f, -1.5f, 2.0f};
    local.SetRotation(glm::angleAxis(0.9f, glm::normalize(glm::vec3(1.0f, -1.0f, 2.0f))));
    local.Scale = {0.5f, 3.0f, 1.5f};
    const TransformTRS composed = TransformHierarchy::Compose(root, local);
    const TransformComponent derived = TransformHierarchy::DeriveLocalTransform(root, composed, TransformComponent());
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(derived.Translation[i], local.Translation[i], 1e-5f);
        EXPECT_NEAR(derived.Scale[i], local.Scale[i], 1e-5f);
    }
    // q and -q are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(glm::dot(derived.Rotation, local.Rotation)), 1.0f, 1e-5f);

    // Written back through the world-space setter, the same world gives the same local.
    TransformComponent worldTransform;
    worldTransform.Translation = composed.Translation;
    worldTransform.SetRotation(composed.Rotation);
    worldTransform.Scale = composed.Scale;
    levels.TheScene->SetWorldSpaceTransform(levels.Child, worldTransform);
    EXPECT_NEAR(levels.Child.GetComponent<TransformComponent>().Translation.y, -1.5f, 1e-5f);
}

// The cases give the expected result of one Compose call each. In NegativeScaleMirrors, (1, 1, 0)
// times (-1, 2, 1) is (-1, 2, 0), and the quarter turn takes it to (-2, -1, 0); the scales
// multiply per axis, 3 * -1 = -3.
TEST(TransformTest, ComposeAppliesScaleRotationAndTranslationOfTheParent)
{
    struct Case {
        const char* Name;
        TransformTRS Parent;
        glm::vec3 ChildTranslation;
        glm::quat ChildRotation;
        glm::vec3 ChildScale;
        glm::vec3 Translation;
        glm::quat Rotation;
        glm::vec3 Scale;
    };
    const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::quat quarterZ = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::quat zero(0.0f, 0.0f, 0.0f, 0.0f);
    const std::vector<Case> cases = {
        {"ScaledParent", {{1, 0, 0}, identity, {2, 2, 2}}, {1, 0, 0}, identity, {1, 1, 1}, {3, 0, 0}, identity, {2, 2, 2}},
        {"QuarterTurnAboutZ", {{5, 0, 0}, quarterZ, {1, 1, 1}}, {1, 0, 0}, identity, {1, 1, 1}, {5, 1, 0}, quarterZ, {1, 1, 1}},
        {"ZeroQuaternions", {{0, 0, 0}, zero, {1, 1, 1}}, {0, 0, 0}, zero, {1, 1, 1}, {0, 0, 0}, identity, {1, 1, 1}},
        {"NegativeScaleMirrors", {{0, 0, 0}, quarterZ, {-1, 2, 1}}, {1, 1, 0}, identity, {3, 1, 1}, {-2, -1, 0}, quarterZ, {-3, 2, 1}},
    };
    for (const Case& c : cases) {
        TransformComponent child;
        child.Translation = c.ChildTranslation;
        // Going through SetRotation would turn the zero quaternion into the identity beforehand,
        // and the ZeroQuaternions case would no longer test Compose.
        child.Rotation = c.ChildRotation; // as stored, not normalised
        child.Scale = c.ChildScale;
        const TransformTRS world = TransformHierarchy::Compose(c.Parent, child);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(world.Translation[i], c.Translation[i], 1e-5f) << c.Name << " " << i;
            EXPECT_NEAR(world.Scale[i], c.Scale[i], 1e-5f) << c.Name << " " << i;
        }
        // All four components are compared with their signs, so a result of -q would fail here,
        // unlike in the dot product check above.
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(world.Rotation[i], c.Rotation[i], 1e-5f) << c.Name << " " << i;
    }
}

TEST(TransformTest, WorldEulerAnglesStayNearTheLocalOnes)
{
    // A child turned 170 degrees about y under an unrotated parent: the world Euler angles follow the
    // local ones instead of the direct decomposition (pi, 0.17, pi).
    Ref<Scene> scene = Ref<Scene>::Create("Euler", false, false);
    Entity parent = scene->CreateEntity("Parent");
    Entity child = scene->CreateChildEntity(parent, "Child");
    parent.GetComponent<TransformComponent>().Translation = {0.0f, 1.0f, 0.0f};
    child.GetComponent<TransformComponent>().SetRotation(AboutY(170.0f));
    const TransformComponent world = scene->GetWorldSpaceTransform(child);
    EXPECT_NEAR(world.RotationEuler.y, child.GetComponent<TransformComponent>().RotationEuler.y, 1e-5f);
    EXPECT_NEAR(world.RotationEuler.x, 0.0f, 1e-5f);
    EXPECT_EQ(world.Translation, glm::vec3(0.0f, 1.0f, 0.0f));
}

// The warning flag lives for the process, so this runs in a child process of its own.
TEST(TransformDeathTest, CollapsedParentAxisKeepsTheLocalValueAndWarnsOnce)
{
    // The checks are gathered in one flag and passed on as the exit code, since a failed
    // expectation inside the child process would not be counted by the parent.
    auto body = [] {
        Testing::LogCapture log;
        TransformTRS parent;
        parent.Scale = {0.0f, 1.0f, 1.0f};
        TransformTRS world;
        world.Translation = {5.0f, 6.0f, 7.0f};
        world.Scale = {4.0f, 2.0f, 3.0f};
        TransformComponent current;
        current.Translation = {9.0f, 0.0f, 0.0f};
        current.Scale = {8.0f, 1.0f, 1.0f};
        // x cannot be divided by a scale of 0, so translation and scale keep the current 9 and 8
        // there. The other axes are divided by 1 and take the world's values.
        const TransformComponent first = TransformHierarchy::DeriveLocalTransform(parent, world, current);
        bool ok = first.Translation == glm::vec3(9.0f, 6.0f, 7.0f) && first.Scale == glm::vec3(8.0f, 2.0f, 3.0f);
        const std::string afterFirst = log.Text();
        ok = ok && afterFirst == "warning: TransformHierarchy encountered a near-zero parent scale axis while "
                                 "deriving a local transform. Preserving the existing local translation "
                                 "component on collapsed axes.\n";

        // These values lie on both sides of the limit: 1e-6 still counts as collapsed, so x stays
        // 9, while 1.1e-6 is divided normally and y becomes 1.1e-6 / 1.1e-6 = 1.
        parent.Scale = {1e-6f, 1.1e-6f, 1.0f};
        world.Translation = {1.0f, 1.1e-6f, 0.0f};
        const TransformComponent second = TransformHierarchy::DeriveLocalTransform(parent, world, current);
        ok = ok && second.Translation.x == 9.0f && std::abs(second.Translation.y - 1.0f) < 1e-5f;
        // The second call also met a collapsed axis, yet the log must not have grown.
        ok = ok && log.Text() == afterFirst;
        if (!ok)
            std::fprintf(stderr, "unexpected result; log:\n%s", log.Text().c_str());
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(body(), testing::ExitedWithCode(0), "");
}
