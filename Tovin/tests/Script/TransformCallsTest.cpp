/*
 * Calls the transform and matrix functions that scripts use directly from C++ and checks the
 * values they write, the physics calls they cause and the messages they log. The fixture plays a
 * scene with a parent and a child whose body is a recording one, so a transform write shows up
 * both in the child's component and in StandInRecorder's list. That list is shared, and tests
 * reset it before counting a new step. The arithmetic test at the end works on plain values and
 * needs no scene.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "InternalCalls.g.h"
#include "Support/LogCapture.h"
#include "Support/RecordingPhysics.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Tovin::StandIns::StandInRecorder;
using InternalCalls::TransformRecord;

namespace {

constexpr float Pi = 3.14159265f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " [" << i << "]";
}

// rfind with position 0 can match only at the start of the text, so this counts the recorded calls
// whose names begin with "PhysicsBody::Set".
size_t BodyCalls()
{
    size_t count = 0;
    for (const std::string& call : StandInRecorder::GetCalls())
        count += call.rfind("PhysicsBody::Set", 0) == 0;
    return count;
}

// A playing scene: parent P at (1, 0, 0), its child C at (0, 2, 0) with a static body.
class TransformCallsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        m_Scene->OnRuntimeStart();
        m_P = m_Scene->CreateEntity("P");
        m_C = m_Scene->CreateEntity("C");
        m_P.GetComponent<TransformComponent>().Translation = {1.0f, 0.0f, 0.0f};
        m_C.SetParent(m_P);
        // Written after SetParent, so the local value is (0, 2, 0) whatever parenting did to it.
        m_C.GetComponent<TransformComponent>().Translation = {0.0f, 2.0f, 0.0f};
        m_C.AddComponent<RigidBodyComponent>().BodyType = 0;
        m_Scene->GetPhysicsScene().As<RecordingPhysicsScene>()->AddRecordingBody(m_C);
        // Comes last so that calls recorded while the scene was being built do not enter a test's
        // counts.
        StandInRecorder::Reset();
    }
    void TearDown() override
    {
        // The scene stops while it is still the script engine's context; the context is cleared
        // after that.
        m_Scene->OnRuntimeStop();
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
        StandInRecorder::Reset();
    }
    TransformComponent& Local() { return m_C.GetComponent<TransformComponent>(); }

    // Members are constructed in this order and destroyed in reverse, so the recording physics is
    // in place before the scene is created and outlasts the fixture's reference to it.
    ScopedRecordingPhysics m_Physics{true};
    Ref<Scene> m_Scene = Ref<Scene>::Create("Transforms");
    Entity m_P, m_C;
};

} // namespace

TEST_F(TransformCallsTest, WorldValuesComposeAndWorldSettersStoreLocalOnes)
{
    const uint64_t c = m_C.GetUUID();
    glm::vec3 world(0.0f);
    InternalCalls::TransformComponent_GetWorldTranslation(c, &world);
    // The parent's (1, 0, 0) plus the child's (0, 2, 0).
    EXPECT_EQ(world, glm::vec3(1.0f, 2.0f, 0.0f));

    glm::vec3 target(3.0f, 0.0f, 0.0f);
    InternalCalls::TransformComponent_SetWorldTranslation(c, &target);
    // World x 3 less the parent's 1 leaves 2 as the stored local value.
    ExpectNear(Local().Translation, {2.0f, 0.0f, 0.0f}, "local");
    // The body receives 3, not the local 2; front() is the first call recorded since set-up.
    EXPECT_EQ(StandInRecorder::GetCalls().front(), "PhysicsBody::SetTranslation 3 0 0") << "the body moves to the world value";

    StandInRecorder::Reset();
    glm::vec3 scale(2.0f);
    InternalCalls::TransformComponent_SetWorldScale(c, &scale);
    InternalCalls::TransformComponent_SetScale(c, &scale);
    // The parent is not scaled, so the world setter and the local one arrive at the same value.
    EXPECT_EQ(Local().Scale, glm::vec3(2.0f));
    EXPECT_EQ(BodyCalls(), 0u) << "scale writes do not sync";

    TransformRecord record{};
    InternalCalls::TransformComponent_GetWorldSpaceTransform(m_P.GetUUID(), &record);
    TransformRecord local{};
    InternalCalls::TransformComponent_GetTransform(m_P.GetUUID(), &local);
    EXPECT_EQ(record.Translation, local.Translation) << "no parent: world and local agree";
}

TEST_F(TransformCallsTest, RotationsKeepTheirAnglesOrTheNearestOnes)
{
    const uint64_t c = m_C.GetUUID();
    glm::vec3 euler(0.0f, 0.0f, 7.0f), read(0.0f);
    InternalCalls::TransformComponent_SetRotation(c, &euler);
    InternalCalls::TransformComponent_GetRotation(c, &read);
    EXPECT_EQ(read, euler) << "stored as given";
    // One rotation write accounts for two recorded Set calls; the read adds none.
    EXPECT_EQ(BodyCalls(), 2u) << "the body turns with it";

    // A quaternion does not keep full turns: 7 radians comes back as 7 - 2 * 3.14159 = 0.7168.
    glm::quat same = glm::quat(euler);
    InternalCalls::TransformComponent_SetRotationQuat(c, &same);
    InternalCalls::TransformComponent_GetRotation(c, &read);
    ExpectNear(read, {0.0f, 0.0f, 7.0f - 2.0f * Pi}, "the equivalent angles nearest the previous, wrapped");

    // Through a matrix: principal angles, whatever came before.
    glm::mat4 matrix = glm::rotate(glm::mat4(1.0f), 3.0f, glm::vec3(0.0f, 0.0f, 1.0f));
    InternalCalls::TransformComponent_SetTransformMatrix(c, &matrix);
    ExpectNear(Local().RotationEuler, {0.0f, 0.0f, 3.0f}, "principal");
    // The matrix is taken as the local transform. Had it been treated as a world one, taking off
    // the parent's translation would have left x at -1.
    ExpectNear(Local().Translation, {0.0f, 0.0f, 0.0f}, "the matrix's translation");
}

TEST_F(TransformCallsTest, RefusedWritesChangeNothing)
{
    const uint64_t c = m_C.GetUUID();
    // Written straight to the component, past the script call, so it adds nothing to the recorded
    // body calls.
    Local().SetRotationEuler({0.1f, 0.2f, 0.3f});
    const TransformComponent before = Local();
    LogCapture log;

    glm::mat4 singular(2.0f);
    // The zero in the last column's w makes the determinant 2 * 2 * 2 * 0 = 0. The column's fives
    // would show up in the translation if the matrix were accepted.
    singular[3] = {5.0f, 5.0f, 5.0f, 0.0f};
    InternalCalls::TransformComponent_SetTransformMatrix(c, &singular);
    glm::vec3 notFinite(0.0f, NAN, 0.0f);
    InternalCalls::TransformComponent_SetWorldTranslation(c, &notFinite);
    InternalCalls::TransformComponent_SetRotation(c, &notFinite);
    // One infinite scale component is enough to refuse the whole record, including its finite
    // translation and rotation.
    TransformRecord badRecord{{0, 0, 0}, {0, 0, 0}, {1, INFINITY, 1}};
    InternalCalls::TransformComponent_SetTransform(c, &badRecord);
    // A null pointer is reported and the call returns, for a setter's input as well as for a
    // getter's output.
    InternalCalls::TransformComponent_SetWorldRotationQuat(c, nullptr);
    InternalCalls::TransformComponent_GetWorldScale(c, nullptr);

    EXPECT_EQ(Local().Translation, before.Translation);
    EXPECT_EQ(Local().Rotation, before.Rotation);
    EXPECT_EQ(Local().Scale, before.Scale);
    // Each message names the call and the argument. The singular matrix has no entry in this list;
    // its effect is checked through the body calls below.
    for (const char* expected : {"TransformComponent_SetWorldTranslation: argument 'translation' is not finite",
                                 "TransformComponent_SetRotation: argument 'euler' is not finite",
                                 "TransformComponent_SetTransform: argument 'transform' is not finite",
                                 "TransformComponent_SetWorldRotationQuat: argument 'rotation' is null",
                                 "TransformComponent_GetWorldScale: argument 'scale' is null"})
        EXPECT_TRUE(log.Contains(expected)) << expected << "\n" << log.Text();
    EXPECT_EQ(BodyCalls(), 2u) << "only the singular matrix syncs, the transform as it was";
}

TEST(TransformArithmeticTest, RecordsAndMatrices)
{
    const TransformRecord identity{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
    // The scale is uniform, so the inverse has no shear and can be held in a record of
    // translation, rotation and scale.
    TransformRecord b{{1.0f, 2.0f, 3.0f}, {0.3f, -0.2f, 0.1f}, {2.0f, 2.0f, 2.0f}}, product{};
    InternalCalls::Transform_Multiply(const_cast<TransformRecord*>(&identity), &b, &product);
    ExpectNear(product.Translation, b.Translation, "translation");
    ExpectNear(product.Rotation, b.Rotation, "rotation");
    ExpectNear(product.Scale, b.Scale, "scale");

    TransformRecord inverse{}, back{};
    InternalCalls::Transform_Inverse(&b, &inverse);
    InternalCalls::Transform_Multiply(&b, &inverse, &back);
    ExpectNear(back.Translation, identity.Translation, "b after its inverse");
    ExpectNear(back.Scale, identity.Scale, "b after its inverse");

    glm::mat4 projection = glm::perspectiveRH_ZO(1.0f, 1.0f, 0.1f, 10.0f);
    glm::vec3 point(1.0f, 1.0f, -5.0f), moved(0.0f), turned(0.0f);
    InternalCalls::Matrix4_MultiplyPoint(&projection, &point, &moved);
    // For this projection w is -z, here 5, so a division by w would make the result five times
    // smaller and the comparison would fail.
    const glm::vec4 undivided = projection * glm::vec4(point, 1.0f);
    EXPECT_EQ(moved, glm::vec3(undivided)) << "no division by w";
    glm::mat4 translation = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f));
    // The vector is multiplied without the translation part, so moving by 5 on each axis leaves it
    // as it was.
    InternalCalls::Matrix4_MultiplyVector(&translation, &point, &turned);
    EXPECT_EQ(turned, point) << "a direction does not move";

    LogCapture log;
    // A refused call must leave its output alone, so the matrix starts with a recognisable value.
    glm::mat4 kept(3.0f);
    InternalCalls::Matrix4_Inverse(nullptr, &kept);
    InternalCalls::Matrix4_LookAt(&point, nullptr, &point, &kept);
    EXPECT_EQ(kept, glm::mat4(3.0f));
    EXPECT_TRUE(log.Contains("Matrix4_Inverse: argument 'matrix' is null")) << log.Text();
    EXPECT_TRUE(log.Contains("Matrix4_LookAt: argument 'center' is null")) << log.Text();
}
