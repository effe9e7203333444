/*
 * Checks how the colliders of entities become Bullet shapes: their size under scale, material,
 * margin and nesting in compounds, and how layers decide which bodies meet. Some tests call
 * PhysicsShapes directly on an entity, which needs no running world; the others describe entities,
 * call Start() and inspect the body that results, down to its native shape. Native shapes are
 * traced back to their wrappers through the Bullet user pointer. Where log text matters, the
 * LogCapture is created before the call that is expected to log.
 */
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "Physics/PhysicsTestSupport.h"
#include "Support/LogCapture.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// An empty subclass that names the suite; the world, the layer table and the helpers come from
// PhysicsTest.
class PhysicsShapesTest : public PhysicsTest {};

// Counts how often part occurs in text. The search resumes one character after each match, so
// overlapping matches count too: "aa" occurs twice in "aaa". Tests use it where a message must
// appear exactly once, which Contains() could not tell.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// The native children of a compound shape, in order.
std::vector<const btCollisionShape*> ChildrenOf(const PhysicsShape& shape)
{
    std::vector<const btCollisionShape*> children;
    // The cast is unchecked, so the shape must be a compound that has already been built; before
    // Create() its GetShape(0) is null. The returned pointers are borrowed from the compound.
    const auto* compound = static_cast<const btCompoundShape*>(shape.GetShape(0));
    for (int i = 0; i < compound->getNumChildShapes(); i++)
        children.push_back(compound->getChildShape(i));
    return children;
}

} // namespace

TEST_F(PhysicsShapesTest, LayersDecideWhichBodiesMeet)
{
    const uint32_t ghost = PhysicsLayerManager::AddLayer("Ghost", true);
    // The ghost layer meets the others but not itself, so its two boxes ignore each other and
    // still land on the ground, which stays on the default layer.
    PhysicsLayerManager::GetLayer(ghost).CollidesWithSelf = false;
    const uint32_t apart = PhysicsLayerManager::AddLayer("Apart", false);
    MakeGround();
    Entity lower = MakeBox("Lower", {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    // The upper box starts with its underside at 1.1, inside the lower one, which reaches up to
    // 1.5. If they collided it could not end at the same height.
    Entity upper = MakeBox("Upper", {0.0f, 1.6f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Entity faller = MakeBox("Faller", {3.0f, 2.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    lower.GetComponent<RigidBodyComponent>().LayerID = ghost;
    upper.GetComponent<RigidBodyComponent>().LayerID = ghost;
    faller.GetComponent<RigidBodyComponent>().LayerID = apart;
    Start();
    Tick(120);
    EXPECT_NEAR(PositionOf(lower).y, 1.0f, 0.01f);
    EXPECT_NEAR(PositionOf(upper).y, 1.0f, 0.01f); // through its twin, onto the ground
    // The faller starts above the ground slab, which reaches x = 5, so it can only get below -5 by
    // passing through it.
    EXPECT_LT(PositionOf(faller).y, -5.0f);
}

TEST_F(PhysicsShapesTest, TheLayerRuleAndTheLayerLimit)
{
    PhysicsLayerManager::ClearLayers();
    for (const char* name : {"A", "B", "C"})
        PhysicsLayerManager::AddLayer(name, false);
    PhysicsLayerManager::SetLayerCollision(0, 2, true);
    // Two rules show in the table: a layer added with false still meets itself, which is the
    // diagonal, and the single call for 0 and 2 works in both directions.
    const bool expected[3][3] = {{true, false, true}, {false, true, false}, {true, false, true}};
    for (uint32_t a = 0; a < 3; a++) {
        for (uint32_t b = 0; b < 3; b++)
            EXPECT_EQ(PhysicsLayerManager::ShouldCollide(a, b), expected[a][b]) << a << " " << b;
    }

    PhysicsLayerManager::ClearLayers();
    LogCapture log;
    // Index 0 is "Default" and the rest are "L1" to "L31", which makes 32 attempts. The last one
    // is refused, leaving 31 layers with IDs 0 to 30.
    for (int i = 0; i < 32; i++)
        PhysicsLayerManager::AddLayer(i == 0 ? "Default" : "L" + std::to_string(i), true);
    EXPECT_EQ(PhysicsLayerManager::GetLayerCount(), 31u);
    EXPECT_TRUE(PhysicsLayerManager::IsLayerValid(30));
    EXPECT_TRUE(PhysicsLayerManager::IsNullLayer(PhysicsLayerManager::GetLayerByName("L31")));
    EXPECT_TRUE(log.Contains("error: [Physics] Physics layer 'L31' refused: at most 31 layers fit the collision masks\n"))
        << log.Text();
}

TEST_F(PhysicsShapesTest, PrimitiveSizesFollowTheWorldScale)
{
    Entity box = MakeBox("Box", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1);
    // The negative scale on y must still give a positive half size: 0.5 x 3 = 1.5.
    box.GetComponent<TransformComponent>().Scale = {2.0f, -3.0f, 1.0f};
    Ref<BoxShape> boxShape = PhysicsShapes::CreateBox(box, 6.0f);
    EXPECT_EQ(boxShape->GetHalfSize(), glm::vec3(1.0f, 1.5f, 0.5f));
    // The full sides are 2, 3 and 1, so the volume is 6, and the mass of 6 passed to CreateBox
    // gives a density of 1.
    EXPECT_FLOAT_EQ(boxShape->GetVolume(), 6.0f);
    EXPECT_FLOAT_EQ(boxShape->GetDensity(), 1.0f);
    EXPECT_EQ(boxShape->GetShape(0)->getUserPointer(), boxShape.Raw());

    struct Case {
        glm::vec3 Scale;
        float Radius, HalfHeight;
        float ExpectedRadius, ExpectedHeight;
    };
    // The capsule's height is twice HalfHeight times the y scale, as in 2 x 1 x 3 = 6 for the last
    // row. Its radius there grows by the largest component, 0.25 x 4 = 1. In the first row the
    // factor is 2, since -4 counts as smaller, not as a magnitude of 4.
    const Case cases[] = {
        {{-4.0f, 1.0f, 2.0f}, 0.5f, 1.0f, 1.0f, 2.0f}, // sphere: the largest signed component
        {{1.0f, 1.0f, 1.0f}, 0.5f, 1.0f, 0.5f, 2.0f},
        {{2.0f, 3.0f, 4.0f}, 0.25f, 1.0f, 1.0f, 6.0f},
    };
    for (const Case& c : cases) {
        Entity entity = Make("Round", {0.0f, 0.0f, 0.0f});
        entity.GetComponent<TransformComponent>().Scale = c.Scale;
        entity.AddComponent<SphereColliderComponent>().Radius = c.Radius;
        CapsuleColliderComponent& capsule = entity.AddComponent<CapsuleColliderComponent>();
        capsule.Radius = c.Radius;
        capsule.HalfHeight = c.HalfHeight;
        Ref<CapsuleShape> capsuleShape = PhysicsShapes::CreateCapsule(entity, 1.0f);
        EXPECT_FLOAT_EQ(capsuleShape->GetRadius(), c.ExpectedRadius) << c.Scale.x;
        EXPECT_FLOAT_EQ(capsuleShape->GetHeight(), c.ExpectedHeight) << c.Scale.x;
        if (c.Scale.x < 0.0f) {
            // The factor 2 is the z scale of the first row, the only row with a negative x, so the
            // sphere check is limited to that row.
            EXPECT_FLOAT_EQ(PhysicsShapes::CreateSphere(entity, 1.0f)->GetRadius(), 2.0f * c.Radius);
        }
    }
}

TEST_F(PhysicsShapesTest, BoxesNoLargerThanTheirMarginAreRefused)
{
    for (const float half : {0.005f, 0.02f}) {
        Entity box = MakeBox("Thin", {0.0f, 0.0f, 0.0f}, {1.0f, half, 1.0f}, 0);
        // A new capture for each size, so that messages from the refused box cannot be mistaken
        // for messages about the accepted one.
        LogCapture log;
        Start();
        // The limit is the collision margin of 0.01: a half size of 0.005 would leave no core
        // inside the margin, while 0.02 does.
        const bool refused = half <= 0.01f;
        EXPECT_EQ(log.Contains("error: [Physics] Failed to create BoxShape. Error: Invalid convex radius\n"), refused) << half;
        EXPECT_EQ(log.Contains("info: [Physics] Failed to create static PhysicsBody, no collision shape provided!\n"), refused);
        EXPECT_EQ(bool(BodyOf(box)), !refused) << half;
        if (refused) {
            // The refusal still returns a wrapper, but with no native shape in it, so callers have
            // to test GetShape(0) rather than the returned Ref.
            EXPECT_EQ(PhysicsShapes::CreateBox(box, 1.0f)->GetShape(0), nullptr);
        }
        Stop();
        // The world goes first, then its entity, so the next size starts with an empty scene.
        m_Scene->DestroyEntity(box);
    }
}

TEST_F(PhysicsShapesTest, ContactsCombineTheTouchedShapesMaterials)
{
    Entity ground = MakeGround();
    ground.GetComponent<BoxColliderComponent>().Friction = 0.5f;
    ground.GetComponent<BoxColliderComponent>().Restitution = 0.1f;
    Entity crate = MakeBox("Crate", {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    crate.GetComponent<BoxColliderComponent>().Friction = 0.4f;
    crate.GetComponent<BoxColliderComponent>().Restitution = 0.6f;
    Start();
    Tick(2);
    btDispatcher* dispatcher = BulletScene::GetCurrent()->GetWorld()->getDispatcher();
    int points = 0;
    for (int i = 0; i < dispatcher->getNumManifolds(); i++) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        for (int j = 0; j < manifold->getNumContacts(); j++, points++) {
            // Friction is multiplied, 0.5 x 0.4 = 0.2, while restitution takes the larger of 0.1
            // and 0.6. The values are chosen so that a sum or an average would give other results.
            EXPECT_FLOAT_EQ(manifold->getContactPoint(j).m_combinedFriction, 0.2f);
            EXPECT_FLOAT_EQ(manifold->getContactPoint(j).m_combinedRestitution, 0.6f);
        }
    }
    // Without a contact point the loops above would check nothing and the test would pass on an
    // empty world.
    EXPECT_GT(points, 0);
}

TEST_F(PhysicsShapesTest, PlainCollidersWithoutACompoundGiveOneShapeEachAndTheFirstCollides)
{
    Entity entity = MakeBox("Mixed", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    entity.AddComponent<SphereColliderComponent>();
    entity.AddComponent<CapsuleColliderComponent>();
    entity.GetComponent<RigidBodyComponent>().Mass = 3.0f;
    LogCapture log;
    Start();
    Ref<BulletBody> body = BodyOf(entity);
    ASSERT_TRUE(body);
    const auto& entries = body->GetShapes().GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        // The entries are grouped by shape type and come in the order of the enum values, here 0,
        // 1 and 2, with one shape in each group.
        EXPECT_EQ(entries[i].first, ShapeType(i));
        EXPECT_EQ(entries[i].second.size(), 1u);
    }
    // The user pointer identifies which wrapper the body really collides with. The other two
    // shapes are created and kept but take no part.
    EXPECT_EQ(body->GetNativeBody()->getCollisionShape()->getUserPointer(), entries[0].second[0].Raw());
    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
    EXPECT_EQ(Occurrences(log.Text(), "warning: [Physics] Entity 'Mixed' has 3 collider components but no "
                                      "CompoundColliderComponent; only the first is used\n"), 1u) << log.Text();
}

TEST_F(PhysicsShapesTest, EachCompoundHoldsOnlyItsOwnMembersOnce)
{
    Entity root = MakeBox("Root", {0.0f, 5.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Entity child = MakeBox("Child", {1.0f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.25f}, -1);
    Entity nested = Make("Nested", {-1.0f, 0.0f, 0.0f});
    nested.AddComponent<SphereColliderComponent>().Radius = 0.25f;
    Entity leaf = Make("Leaf", {0.0f, 1.0f, 0.0f});
    leaf.AddComponent<CapsuleColliderComponent>();
    // A compound may list its own entity, which stands for that entity's plain collider and not
    // for the compound itself.
    nested.AddComponent<CompoundColliderComponent>().CompoundedColliderEntities = {nested.GetUUID(), leaf.GetUUID()};
    root.AddComponent<CompoundColliderComponent>().CompoundedColliderEntities = {root.GetUUID(), child.GetUUID(),
                                                                                  nested.GetUUID()};
    root.GetComponent<RigidBodyComponent>().Mass = 4.0f;
    Start();
    Ref<BulletBody> body = BodyOf(root);
    ASSERT_TRUE(body);
    const ShapeCollection& shapes = body->GetShapes();
    ASSERT_EQ(shapes.Get(ShapeType::ImmutableCompound).size(), 2u);
    // The nested compound comes first because the outer one needs its finished native shape as a
    // child.
    const Ref<PhysicsShape> inner = shapes.Get(ShapeType::ImmutableCompound)[0];
    const Ref<PhysicsShape> outer = shapes.Get(ShapeType::ImmutableCompound)[1];
    EXPECT_EQ(inner->GetEntity(), nested);
    EXPECT_EQ(outer->GetEntity(), root);
    EXPECT_EQ(shapes.GetShapeCount(), 6u); // root box, child box, nested sphere, leaf capsule, two compounds

    const btCollisionShape* rootBox = shapes.Get(ShapeType::Box)[0]->GetShape(0);
    // A box's own native shape is a compound around the primitive. The outer compound must hold
    // that primitive directly, without the extra level.
    const auto* rootPrimitive = static_cast<const btCompoundShape*>(rootBox)->getChildShape(0);
    const std::vector<const btCollisionShape*> outerChildren = ChildrenOf(*outer);
    ASSERT_EQ(outerChildren.size(), 3u);
    EXPECT_EQ(outerChildren[0], rootPrimitive);
    EXPECT_EQ(outerChildren[2], inner->GetShape(0));
    // The leaf belongs to the nested compound alone, so it counts here and is not among the three
    // outer children.
    EXPECT_EQ(ChildrenOf(*inner).size(), 2u);
    EXPECT_EQ(body->GetNativeBody()->getCollisionShape(), outer->GetShape(0));
    EXPECT_FLOAT_EQ(body->GetMass(), 4.0f); // not 4 x the number of colliders
    EXPECT_FLOAT_EQ(1.0f / body->GetNativeBody()->getInvMass(), 4.0f);
}

TEST_F(PhysicsShapesTest, CompoundsListingEachOtherAreGatheredOnce)
{
    Entity body = Make("Body", {0.0f, 5.0f, 0.0f});
    Entity a = MakeBox("A", {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1);
    Entity b = MakeBox("B", {-1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1);
    // Gathering goes from the body to A, then to B, which lists A again while A is still open.
    // That second visit is the one cycle reported; A naming itself is not one, so a count of two
    // would be wrong.
    a.AddComponent<CompoundColliderComponent>().CompoundedColliderEntities = {a.GetUUID(), b.GetUUID()};
    b.AddComponent<CompoundColliderComponent>().CompoundedColliderEntities = {b.GetUUID(), a.GetUUID()};
    body.AddComponent<CompoundColliderComponent>().CompoundedColliderEntities = {a.GetUUID()};
    body.AddComponent<RigidBodyComponent>().BodyType = 1;
    LogCapture log;
    Start();
    EXPECT_EQ(Occurrences(log.Text(), "error: [Physics] Compound collider cycle: entity 'A' (" +
                                          std::to_string(uint64_t(a.GetUUID())) + ") is already being gathered; skipped\n"),
              1u)
        << log.Text();
    EXPECT_TRUE(BodyOf(body));
}

TEST_F(PhysicsShapesTest, ACompoundPlacesItsOwnEntityAtItsOriginAndCannotLoseImmutableChildren)
{
    Entity root = MakeBox("Root", {2.0f, 3.0f, 4.0f}, {0.5f, 0.5f, 0.5f}, -1);
    // The entity is moved and turned so that its world transform cannot pass for the identity.
    // Relative to itself the offset must still be zero with no rotation, hence w = 1.
    root.GetComponent<TransformComponent>().SetRotation(glm::angleAxis(1.0f, glm::vec3(0.0f, 1.0f, 0.0f)));
    Ref<ImmutableCompoundShape> compound = PhysicsShapes::CreateImmutableCompound(root);
    Ref<BoxShape> box = PhysicsShapes::CreateBox(root, 1.0f);
    compound->AddShape(box);
    EXPECT_EQ(compound->GetShape(0), nullptr); // not built yet
    // AddShape only collects the children; the native compound exists from here on.
    compound->Create();
    const auto* native = static_cast<const btCompoundShape*>(compound->GetShape(0));
    ASSERT_NE(native, nullptr);
    const btTransform& placement = native->getChildTransform(0);
    EXPECT_EQ(ToGlm(placement.getOrigin()), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(placement.getRotation().w(), 1.0f);
    EXPECT_EQ(native->getChildShape(0)->getUserPointer(), box.Raw());
    // Once created, the compound's children are fixed, and an attempt to remove one ends the
    // process.
    EXPECT_EXIT(compound->RemoveShape(box), testing::ExitedWithCode(1), "Cannot remove shape from an ImmutableCompoundShape!");
}
