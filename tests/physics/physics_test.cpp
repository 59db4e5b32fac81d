// The physics world: body recipes, the generator draws they take, the
// helper's mouse joint, the transform report and removal.
#include <cmath>

#include "InvariantDeath.h"
#include "PhysicsTestWorld.h"

namespace {

// Single precision like Box2D's own floats, so the expected masses and spring values below round
// much as the engine's do.
constexpr float PI = 3.14159265f;

using PhysicsWorld = PhysicsWorldFixture;

// Box2D takes a circle's mass as density times pi times radius squared. The 0.04 means two things
// in the table: for the helper it is the core's radius and appears twice, for the snowflake it is
// already the square of radius 0.2, giving pi * 0.04 * 0.3, about 0.0377.
TEST_F(PhysicsWorld, MassesFollowTheRecipes)
{
    const struct {
        BodyKind kind;
        float mass;
    } cases[] = {
        {BodyKind::PLAYER, 2.0625f},
        {BodyKind::HELPER, PI * 0.04f * 0.04f * 0.3f}, // the sensor ring adds nothing
        {BodyKind::SNOWFLAKE, PI * 0.04f * 0.3f},
        {BodyKind::SNOWBALL, 1.2566f},
        {BodyKind::FIREBALL, PI * 0.3375f * 0.3375f * 3.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const ObjectId id = add(c.kind);
        // The tolerance is relative, because the masses run from about 0.0015 for the helper to
        // 2.06 for the player, and one absolute bound could not suit both.
        EXPECT_NEAR(bodyOf(id)->GetMass(), c.mass, c.mass * 1e-4f);
    }
}

TEST_F(PhysicsWorld, BodiesCarryTheirIdAndMovingOnesNeverSleep)
{
    add(BodyKind::SCENE_BOUNDS);
    add(BodyKind::STATIC_PLATFORMS);
    for (BodyKind kind : {BodyKind::PLAYER, BodyKind::HELPER, BodyKind::SNOWFLAKE, BodyKind::SNOWBALL, BodyKind::FIREBALL}) {
        const ObjectId id = add(kind, 1.0f, 2.0f);
        const b2Body* b = bodyOf(id);
        EXPECT_EQ(b->GetType(), b2_dynamicBody);
        EXPECT_FALSE(b->IsSleepingAllowed());
    }
    // Takes in the two static bodies as well as the moving ones, and relies on the fixture
    // numbering its bodies from 0 without gaps.
    for (ObjectId id = 0; id < nextId; ++id)
        EXPECT_EQ(bodyOf(id)->GetUserData().pointer, id);
}

// The player's origin is at its feet, two units below the point asked for.
TEST_F(PhysicsWorld, PlayerStandsItsFeetTwoUnitsBelowTheGivenPoint)
{
    const ObjectId id = add(BodyKind::PLAYER, -8.0f, -6.0f);
    EXPECT_EQ(bodyOf(id)->GetPosition(), b2Vec2(-8.0f, -8.0f));
    // Built directly, without an id, the body already has the shift: y 1 becomes -1.
    b2Body* built = physics.createPlayerBody(3.0f, 1.0f);
    EXPECT_EQ(built->GetPosition(), b2Vec2(3.0f, -1.0f));
    EXPECT_NEAR(built->GetMass(), 2.0625f, 1e-4f);
}

// Each snowflake, snowball and fireball takes exactly one draw, which sets
// its spin.  With seed 6 that draw is 58.
TEST_F(PhysicsWorld, MovingBallsTakeOneDrawForTheirSpin)
{
    // About 0.00177, close to the bottom of the range, so the expected spins are about -2.989 for
    // the snowflake, -5.979 for the snowball and 1.0035 for the fireball.
    const float u = 58.0f / 32767.0f;
    const struct {
        BodyKind kind;
        float spin;
        b2Vec2 velocity;
    } cases[] = {
        {BodyKind::SNOWFLAKE, (u - 0.5f) * 6.0f, b2Vec2(0.0f, -2.0f)},
        {BodyKind::SNOWBALL, (u - 0.5f) * 12.0f, b2Vec2(0.0f, 0.0f)},
        {BodyKind::FIREBALL, u * 2.0f + 1.0f, b2Vec2(0.0f, 0.0f)},
    };
    randomSeed(6);
    randomDraw();
    // The state after a single draw is the yardstick: a recipe that drew nothing, or drew twice,
    // would leave the generator elsewhere.
    const uint32_t afterOneDraw = randomState();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Seeded afresh for each kind, so that all three see the same draw whatever their order in
        // the table.
        randomSeed(6);
        const ObjectId id = add(c.kind, 2.0f, 3.0f);
        EXPECT_EQ(randomState(), afterOneDraw);
        EXPECT_FLOAT_EQ(bodyOf(id)->GetAngularVelocity(), c.spin);
        EXPECT_EQ(bodyOf(id)->GetLinearVelocity(), c.velocity);
    }
}

TEST_F(PhysicsWorld, KindsWithoutABodyBuildNothingAndDrawNothing)
{
    const int32 bodiesBefore = physics.world.GetBodyCount();
    // A refused kind must leave the generator where it was, or every later random value would
    // shift.
    const uint32_t stateBefore = randomState();
    for (int32_t kind : {6, 8, 100, -1}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(physics.createBody(42, kind, 1.0f, 1.0f));
        EXPECT_EQ(physics.body(42), nullptr);
    }
    EXPECT_EQ(physics.world.GetBodyCount(), bodiesBefore);
    EXPECT_TRUE(physics.bodies.empty());
    EXPECT_EQ(randomState(), stateBefore);
}

TEST_F(PhysicsWorld, WallsAndPlatformsAwayFromTheOriginFailTheInvariant)
{
    // Each coordinate is moved off zero on its own, (0, 1) and then (-1, 0), so losing either half
    // of the condition shows. The pattern quotes the condition's text, so rewording the condition
    // means changing it here too.
    for (BodyKind kind : {BodyKind::SCENE_BOUNDS, BodyKind::STATIC_PLATFORMS}) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_INVARIANT_FAILURE(physics.createBody(0, static_cast<int32_t>(kind), 0.0f, 1.0f),
                                 "x == 0\\.0f && y == 0\\.0f");
        EXPECT_INVARIANT_FAILURE(physics.createBody(0, static_cast<int32_t>(kind), -1.0f, 0.0f),
                                 "x == 0\\.0f && y == 0\\.0f");
    }
}

TEST_F(PhysicsWorld, OnlyWallsAndPlatformsReportTwoIdsAtTheOrigin)
{
    const ObjectId platforms = add(BodyKind::STATIC_PLATFORMS);
    const ObjectId bounds = add(BodyKind::SCENE_BOUNDS);
    // Both vectors start with leftovers, one id and five transforms, which the report must replace
    // rather than append to.
    std::vector<ObjectId> ids{99};
    std::vector<BodyTransform> transforms(5);
    physics.getTransforms(ids, transforms);
    EXPECT_EQ(ids, (std::vector<ObjectId>{platforms, bounds}));
    ASSERT_EQ(transforms.size(), 2u);
    for (const BodyTransform& t : transforms) {
        EXPECT_EQ(t.x, 0.0f);
        EXPECT_EQ(t.y, 0.0f);
        EXPECT_EQ(t.angle, 0.0f);
    }
}

// The report follows the store's slots (the last moves into a freed one)
// and gives the body origin, not the centre of mass.
TEST_F(PhysicsWorld, TransformsFollowStoreOrderAndReportTheOrigin)
{
    const ObjectId first = add(BodyKind::SNOWFLAKE, -3.0f, 1.0f);
    const ObjectId player = add(BodyKind::PLAYER, 4.0f, 0.0f);
    const ObjectId last = add(BodyKind::FIREBALL, 6.0f, 2.0f);
    // The store holds flake, player, fireball; freeing slot 0 moves the fireball there, which
    // leaves fireball, player.
    physics.removeBodies({first});

    std::vector<ObjectId> ids;
    std::vector<BodyTransform> transforms;
    physics.getTransforms(ids, transforms);
    EXPECT_EQ(ids, (std::vector<ObjectId>{last, player}));
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(transforms[0].x, 6.0f);
    EXPECT_EQ(transforms[0].y, 2.0f);
    EXPECT_EQ(transforms[1].x, 4.0f);
    EXPECT_EQ(transforms[1].y, -2.0f);

    physics.step();
    physics.getTransforms(ids, transforms);
    const b2Body* fireball = bodyOf(last);
    EXPECT_EQ(transforms[0].angle, fireball->GetAngle());
    EXPECT_GT(transforms[0].angle, 0.0f); // it spins at 1 to 3 rad/s
}

TEST_F(PhysicsWorld, MouseJointAnchorsOnTheGroundBodyWithTheHelpersSpring)
{
    // No body has id 7 yet, so the joint is refused and no entry is left behind.
    EXPECT_FALSE(physics.createMouseJoint(7));
    EXPECT_TRUE(physics.joints.empty());

    const ObjectId helper = add(BodyKind::HELPER, 0.0f, 4.0f);
    ASSERT_TRUE(physics.createMouseJoint(helper));
    b2Joint** stored = physics.joints.get(helper);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ((*stored)->GetType(), e_mouseJoint);
    auto* joint = static_cast<b2MouseJoint*>(*stored);
    const float mass = bodyOf(helper)->GetMass();
    // 5 Hz as an angular frequency, about 31.4 rad/s. The spring follows from it: stiffness is
    // mass * omega squared, damping is 2 * mass * ratio * omega.
    const float omega = 2.0f * PI * 5.0f;
    EXPECT_EQ(joint->GetBodyA(), physics.groundBody);
    EXPECT_EQ(joint->GetBodyB(), bodyOf(helper));
    // The target starts at the helper's own position, so the new joint does not tug it anywhere.
    EXPECT_EQ(joint->GetTarget(), b2Vec2(0.0f, 4.0f));
    EXPECT_FLOAT_EQ(joint->GetMaxForce(), 50.0f * mass);
    EXPECT_NEAR(joint->GetStiffness(), mass * omega * omega, mass * omega * omega * 1e-5f);
    // The bound is tight enough to tell the ratio 0.99999 from 1, which would be off by 2e-5 *
    // mass * omega, twice what is allowed.
    EXPECT_NEAR(joint->GetDamping(), 2.0f * mass * 0.99999f * omega, mass * omega * 1e-5f);
}

TEST_F(PhysicsWorld, HelperFollowsItsMouseTarget)
{
    const ObjectId helper = add(BodyKind::HELPER, 0.0f, 4.0f);
    ASSERT_TRUE(physics.createMouseJoint(helper));
    physics.setMouseTarget(helper, b2Vec2(3.0f, 2.0f));
    physics.setMouseTarget(99, b2Vec2(1.0f, 1.0f)); // no joint: ignored
    const auto* joint = static_cast<b2MouseJoint*>(*physics.joints.get(helper));
    EXPECT_EQ(joint->GetTarget(), b2Vec2(3.0f, 2.0f));
    run(120);
    const b2Vec2 p = bodyOf(helper)->GetPosition();
    // A soft spring does not quite reach its target under load: a weight of 15 times the mass
    // would stretch this one by 15 / 31.4², about 0.015, which 0.02 leaves room for.
    EXPECT_NEAR(p.x, 3.0f, 0.02f);
    EXPECT_NEAR(p.y, 2.0f, 0.02f);
}

// Destroying the helper's body takes its joint with it; removeJoints then
// only drops the stale entry and must not destroy the joint a second time.
TEST_F(PhysicsWorld, RemovingABodyTakesItsJointAlong)
{
    const ObjectId flake = add(BodyKind::SNOWFLAKE, 1.0f, 1.0f);
    const ObjectId helper = add(BodyKind::HELPER, 0.0f, 4.0f);
    ASSERT_TRUE(physics.createMouseJoint(helper));
    const int32 bodiesBefore = physics.world.GetBodyCount();

    // Id 1000 has no body and is passed over, so the body count drops by just one.
    physics.removeBodies({helper, 1000});
    EXPECT_EQ(physics.world.GetJointCount(), 0);
    EXPECT_EQ(physics.world.GetBodyCount(), bodiesBefore - 1);
    EXPECT_EQ(physics.body(helper), nullptr);
    // The entry outlives its joint and now holds a dangling pointer; it must not be followed
    // before removeJoints drops it.
    EXPECT_EQ(physics.joints.size(), 1u);

    // The flake never had a joint, and asking to remove one must leave its body alone.
    physics.removeJoints({flake, helper});
    EXPECT_TRUE(physics.joints.empty());
    EXPECT_EQ(physics.world.GetBodyCount(), bodiesBefore - 1);
    EXPECT_NE(physics.body(flake), nullptr);
    // Stepping on afterwards exercises the world without the helper and its joint.
    run(2);
}

// Shutdown with every kind of body and a live joint frees everything once
// (the sanitizer build checks for leaks and double frees).
TEST(PhysicsLifecycle, ShutdownWithLiveBodiesAndJointsIsClean)
{
    Physics* physics = createPhysics();
    ASSERT_NE(physics, nullptr);
    EXPECT_NE(physics->groundBody, nullptr);
    EXPECT_EQ(physics->world.GetGravity(), b2Vec2(0.0f, -15.0f));
    EXPECT_FLOAT_EQ(physics->timeStep, 1.0f / 60.0f);
    ObjectId id = 0;
    // All stand at the origin, the one place walls and platforms accept. Ids match kinds up to 5,
    // so the joint below goes to the body of kind 3; kind 7 gets id 6.
    for (int32_t kind : {0, 1, 2, 3, 4, 5, 7})
        EXPECT_TRUE(physics->createBody(id++, kind, 0.0f, 0.0f));
    EXPECT_TRUE(physics->createMouseJoint(3));
    for (int i = 0; i < 10; ++i) {
        physics->step();
        physics->attractSnowflakes();
    }
    // Nothing is removed beforehand: the destructor meets live bodies, contacts and the joint all
    // at once.
    delete physics;
}

} // namespace
