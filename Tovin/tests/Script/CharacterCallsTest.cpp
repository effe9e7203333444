/*
 * Calls the character controller's internal calls natively, with a real physics scene behind them.
 * SetUp builds the floor and the character but does not start play, so each test chooses whether a
 * controller exists: without Play the calls find only the component. Moves and jumps are requests
 * that show in the entity's position after a Tick, so the tests call, tick and then measure.
 */
#include <limits>

#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "PlayingPhysicsTest.h"
#include "Support/LogCapture.h"

using namespace Tovin;
using namespace Tovin::InternalCalls;
using namespace Tovin::Testing;

namespace {

// Over Bullet: a floor and a capsule character K standing on it.
class CharacterCallsTest : public PlayingPhysicsTest {
protected:
    // The capsule reaches 0.3 + 0.5 = 0.8 below its centre, so at y = 0.85 it starts 0.05 above y
    // = 0 and settles during Play.
    void SetUp() override
    {
        PlayingPhysicsTest::SetUp();
        MakeBox("Floor", {0.0f, -0.5f, 0.0f}, {20.0f, 0.5f, 20.0f}, 0);
        m_K = Make("K", {0.0f, 0.85f, 0.0f});
        CapsuleColliderComponent& capsule = m_K.AddComponent<CapsuleColliderComponent>();
        capsule.Radius = 0.3f;
        capsule.HalfHeight = 0.5f;
        m_K.AddComponent<CharacterControllerComponent>() = {.SlopeLimit = 45.0f, .StepOffset = 0.1f};
    }
    // Hides the base's Play, so the base has to be named here; a plain Play(30) would not find it.
    void Play() { PlayingPhysicsTest::Play(30); }
    uint64_t K() const { return m_K.GetUUID(); }
    CharacterControllerComponent& Component() { return m_K.GetComponent<CharacterControllerComponent>(); }

    Entity m_K;
};

TEST_F(CharacterCallsTest, WithoutAControllerTheCallsDoNothingAndSayNothing)
{
    LogCapture log;
    CharacterControllerComponent_SetStepOffset(K(), 0.5f);
    CharacterControllerComponent_SetSlopeLimit(K(), 10.0f);
    // A value no controller would report, so that an untouched output can be told from a written
    // zero.
    glm::vec3 velocity{-7.0f};
    CharacterControllerComponent_GetLinearVelocity(K(), &velocity);
    EXPECT_EQ(velocity, glm::vec3(-7.0f));
    EXPECT_EQ(CharacterControllerComponent_IsGrounded(K()), 0);
    EXPECT_FLOAT_EQ(CharacterControllerComponent_GetStepOffset(K()), 0.1f) << "the component keeps its offset";
    EXPECT_FLOAT_EQ(CharacterControllerComponent_GetSlopeLimit(K()), 45.0f);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(CharacterCallsTest, SlopeLimitsAreClampedToARightAngle)
{
    Play();
    struct Case {
        float Degrees, Stored;
    };
    // Above the range, below it and inside it: 120 is stored as 90, -5 as 0, and 30 as it is.
    for (const Case& c : {Case{120.0f, 90.0f}, Case{-5.0f, 0.0f}, Case{30.0f, 30.0f}}) {
        CharacterControllerComponent_SetSlopeLimit(K(), c.Degrees);
        EXPECT_FLOAT_EQ(Component().SlopeLimit, c.Stored) << c.Degrees;
    }
    CharacterControllerComponent_SetStepOffset(K(), 0.4f);
    EXPECT_FLOAT_EQ(Component().StepOffset, 0.4f);
}

TEST_F(CharacterCallsTest, MovesReachTheControllerAndBadOnesAreDropped)
{
    Play();
    ASSERT_EQ(CharacterControllerComponent_IsGrounded(K()), 1);
    // Taken once the character stands, so that settling does not count as movement.
    const glm::vec3 start = PositionOf(m_K);

    LogCapture log;
    glm::vec3 bad{0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    CharacterControllerComponent_Move(K(), &bad);
    CharacterControllerComponent_Move(K(), nullptr);
    // glm's constructor takes w first, so this is no rotation.
    glm::quat identity{1.0f, 0.0f, 0.0f, 0.0f};
    CharacterControllerComponent_Rotate(K(), &identity);
    CharacterControllerComponent_Rotate(K(), nullptr);
    Tick();
    EXPECT_TRUE(log.Contains("CharacterControllerComponent_Move: argument 'displacement' is not finite")) << log.Text();
    EXPECT_NEAR(glm::length(PositionOf(m_K) - start), 0.0f, 1e-3f);
    // Starts at 1 so that the zero below must have been written by the call.
    glm::vec3 turn{1.0f};
    CharacterControllerComponent_GetAngularVelocity(K(), &turn);
    EXPECT_NEAR(glm::length(turn), 0.0f, 1e-4f) << "the identity turns nothing";

    glm::vec3 step{0.2f, 0.0f, 0.0f};
    CharacterControllerComponent_Move(K(), &step);
    Tick();
    // Measured from the first start: the dropped moves must have left nothing behind that adds to
    // the 0.2.
    EXPECT_NEAR(PositionOf(m_K).x - start.x, 0.2f, 0.02f);
}

TEST_F(CharacterCallsTest, PlacingTheCharacterMovesItAtOnce)
{
    Play();
    glm::vec3 there{3.0f, 0.85f, 1.0f};
    CharacterControllerComponent_SetTranslation(K(), &there);
    // Jumps after the placement and before the single tick, so both must survive the same step: x
    // shows the placement, y the jump.
    CharacterControllerComponent_Jump(K(), 4.0f);
    Tick();
    EXPECT_NEAR(PositionOf(m_K).x, 3.0f, 1e-3f);
    EXPECT_GT(PositionOf(m_K).y, 0.85f) << "the jump lifted it";
}

} // namespace
