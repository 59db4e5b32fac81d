// Who collides with whom, the one-way platforms, the ground test, the
// solid-contact list and the helper's pull on snowflakes.
#include <algorithm>

#include "PhysicsTestWorld.h"

namespace {

using PhysicsContacts = PhysicsWorldFixture;

int contactsBetween(b2Body* a, b2Body* b)
{
    int count = 0;
    for (b2ContactEdge* edge = a->GetContactList(); edge; edge = edge->next)
        count += edge->other == b ? 1 : 0;
    return count;
}

// Whether a non-sensor contact between the two has shapes that meet.
bool solidTouching(b2Body* a, b2Body* b)
{
    for (b2ContactEdge* edge = a->GetContactList(); edge; edge = edge->next) {
        const b2Contact* c = edge->contact;
        if (edge->other == b && !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor() && c->IsTouching())
            return true;
    }
    return false;
}

// Two bodies laid on top of each other: only the listed pairs may get a
// contact (the helper's core and ring count separately).
TEST_F(PhysicsContacts, OnlyTheListedPairsMakeContacts)
{
    const b2Vec2 inLeftWall(-10.5f, 0.0f), inFloor(0.0f, -8.5f), onPlatform(-5.0f, -6.0f), inField(0.0f, 0.0f);
    using K = BodyKind;
    const struct {
        K a;
        K b;
        b2Vec2 at;
        int contacts;
    } cases[] = {
        {K::PLAYER, K::SCENE_BOUNDS, inLeftWall, 1},     {K::PLAYER, K::SCENE_BOUNDS, inFloor, 1},
        {K::PLAYER, K::STATIC_PLATFORMS, onPlatform, 1}, {K::PLAYER, K::PLAYER, inField, 0},
        {K::PLAYER, K::HELPER, inField, 0},              {K::PLAYER, K::SNOWFLAKE, inField, 0},
        {K::PLAYER, K::SNOWBALL, inField, 0},            {K::PLAYER, K::FIREBALL, inField, 0},
        {K::HELPER, K::SCENE_BOUNDS, inLeftWall, 1},     {K::HELPER, K::STATIC_PLATFORMS, onPlatform, 0},
        {K::HELPER, K::HELPER, inField, 0},              {K::HELPER, K::SNOWFLAKE, inField, 2},
        {K::HELPER, K::SNOWBALL, inField, 2},            {K::HELPER, K::FIREBALL, inField, 1},
        {K::SNOWFLAKE, K::SCENE_BOUNDS, inLeftWall, 0},  {K::SNOWFLAKE, K::SCENE_BOUNDS, inFloor, 0},
        {K::SNOWFLAKE, K::STATIC_PLATFORMS, onPlatform, 0}, {K::SNOWFLAKE, K::SNOWFLAKE, inField, 0},
        {K::SNOWFLAKE, K::SNOWBALL, inField, 0},         {K::SNOWFLAKE, K::FIREBALL, inField, 1},
        {K::SNOWBALL, K::SCENE_BOUNDS, inLeftWall, 0},   {K::SNOWBALL, K::SCENE_BOUNDS, inFloor, 0},
        {K::SNOWBALL, K::STATIC_PLATFORMS, onPlatform, 1}, {K::SNOWBALL, K::SNOWBALL, inField, 0},
        {K::SNOWBALL, K::FIREBALL, inField, 1},          {K::FIREBALL, K::SCENE_BOUNDS, inLeftWall, 0},
        {K::FIREBALL, K::SCENE_BOUNDS, inFloor, 0},      {K::FIREBALL, K::STATIC_PLATFORMS, onPlatform, 0},
        {K::FIREBALL, K::FIREBALL, inField, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.a) << " with " << static_cast<int>(c.b) << " at ("
                                        << c.at.x << ", " << c.at.y << ")");
        Physics physics;
        physics.createBody(0, static_cast<int32_t>(c.a), 0.0f, 0.0f);
        physics.createBody(1, static_cast<int32_t>(c.b), 0.0f, 0.0f);
        for (ObjectId id : {0u, 1u}) {
            b2Body* b = physics.body(id);
            if (b->GetType() == b2_dynamicBody)
                b->SetTransform(c.at - (b->GetWorldCenter() - b->GetPosition()), 0.0f);
        }
        physics.world.Step(0.0f, 8, 3);
        EXPECT_EQ(contactsBetween(physics.body(0), physics.body(1)), c.contacts);
    }
}

TEST_F(PhysicsContacts, SnowballThrownUpPassesThroughThePlatformAbove)
{
    add(BodyKind::STATIC_PLATFORMS);
    const ObjectId ball = add(BodyKind::SNOWBALL, -5.0f, -6.8f);
    bodyOf(ball)->ApplyLinearImpulseToCenter(b2Vec2(0.0f, 20.0f), true);
    float highest = -10.0f;
    for (int i = 0; i < 30; ++i) {
        physics.step();
        highest = std::max(highest, bodyOf(ball)->GetPosition().y);
    }
    EXPECT_GT(highest, -1.0f); // above the top platform of the column
}

TEST_F(PhysicsContacts, SnowballFallingFromAboveLandsOnThePlatform)
{
    add(BodyKind::STATIC_PLATFORMS);
    const ObjectId ball = add(BodyKind::SNOWBALL, -5.0f, -5.0f);
    run(45);
    EXPECT_NEAR(bodyOf(ball)->GetPosition().y, -5.9f + 0.2f, 0.02f);
    EXPECT_NEAR(bodyOf(ball)->GetLinearVelocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsContacts, PlayerDroppedOnTheFloorRestsAtItsFeetAndFindsGround)
{
    add(BodyKind::SCENE_BOUNDS);
    const ObjectId player = add(BodyKind::PLAYER, -8.0f, -6.0f);
    run(120);
    const b2Vec2 p = bodyOf(player)->GetPosition();
    EXPECT_NEAR(p.x, -8.0f, 1e-3f);
    EXPECT_NEAR(p.y, -8.0f, 0.02f);

    b2Vec2 normal(9.0f, 9.0f);
    EXPECT_EQ(physics.findGround(player, &normal), bodyOf(player));
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
    EXPECT_EQ(physics.findGround(player, nullptr), bodyOf(player));
}

TEST_F(PhysicsContacts, PlayerOnAPlatformFindsGround)
{
    add(BodyKind::SCENE_BOUNDS);
    add(BodyKind::STATIC_PLATFORMS);
    const ObjectId player = add(BodyKind::PLAYER, 5.0f, -3.5f);
    run(60);
    EXPECT_NEAR(bodyOf(player)->GetPosition().y, -5.9f, 0.02f);
    b2Vec2 normal;
    EXPECT_EQ(physics.findGround(player, &normal), bodyOf(player));
    EXPECT_NEAR(normal.x, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
}

TEST_F(PhysicsContacts, NoGroundInTheAirAgainstAWallOrWithoutABody)
{
    const ObjectId bounds = add(BodyKind::SCENE_BOUNDS);
    const ObjectId falling = add(BodyKind::PLAYER, 0.0f, 5.0f);
    const ObjectId atWall = add(BodyKind::PLAYER, -9.75f, 2.0f);
    physics.step();
    ASSERT_TRUE(solidTouching(bodyOf(atWall), bodyOf(bounds)));

    b2Vec2 normal(9.0f, 9.0f);
    EXPECT_EQ(physics.findGround(falling, &normal), nullptr);
    EXPECT_EQ(physics.findGround(atWall, &normal), nullptr);
    EXPECT_EQ(physics.findGround(1234, &normal), nullptr);
    EXPECT_EQ(normal, b2Vec2(9.0f, 9.0f));
}

// Only walls and platforms are ground: a snowball lying on the helper's core
// is not standing on anything.
TEST_F(PhysicsContacts, MovingBodiesAreNoGround)
{
    const ObjectId helper = add(BodyKind::HELPER, 0.0f, 0.0f);
    const ObjectId ball = add(BodyKind::SNOWBALL, 0.0f, 0.235f);
    pairFixtures();
    ASSERT_TRUE(solidTouching(bodyOf(ball), bodyOf(helper)));
    EXPECT_EQ(physics.findGround(ball, nullptr), nullptr);
}

// A contact exists once the fattened boxes overlap, before the shapes meet;
// the sensor ring's contacts are left out; newest first.
TEST_F(PhysicsContacts, SolidContactsListNearbySolidsNewestFirst)
{
    const ObjectId helper = add(BodyKind::HELPER, 0.0f, 0.0f);
    const ObjectId nearFlake = add(BodyKind::SNOWFLAKE, 0.3f, 0.0f); // 0.06 short of touching the core
    const ObjectId ringFlake = add(BodyKind::SNOWFLAKE, -1.0f, 0.0f); // inside the ring only
    pairFixtures();
    const ObjectId ball = add(BodyKind::SNOWBALL, 0.0f, -0.3f);
    pairFixtures();

    EXPECT_FALSE(solidTouching(bodyOf(helper), bodyOf(nearFlake)));
    EXPECT_EQ(physics.solidContacts(helper), (std::vector<ObjectId>{ball, nearFlake}));
    EXPECT_EQ(physics.solidContacts(ringFlake), std::vector<ObjectId>{});
    EXPECT_EQ(physics.solidContacts(4321), std::vector<ObjectId>{});
}

struct PullCase {
    float distance;
    bool coreTakesPart;
    float expectedGain;
};

// One attraction pass on a snowflake at rest, distance to the helper's
// centre given; the gain is its speed towards the helper afterwards.
TEST_F(PhysicsContacts, HelperPullsSnowflakesByDistance)
{
    const float ringAtZero = 0.7f;
    const PullCase cases[] = {
        {0.1f, false, ringAtZero},                      // within 0.2: the ring's full pull
        {0.9f, false, 0.7f * 0.5f * 0.5f},              // halfway through the ring's reach
        {1.6f, false, 0.0f},                            // just touching the ring from outside
        {0.1f, true, 2.0f * ringAtZero},                // the core pulls as hard on top
        {0.3f, true, 0.7f * (1.0f - 0.1f / 1.4f) * (1.0f - 0.1f / 1.4f) + 0.7f * 1.5f * 1.5f}, // unclamped core fall-off
        {0.0f, true, 0.0f},                             // at the centre: no direction, no pull
    };
    for (const PullCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << (c.coreTakesPart ? " with core" : " ring only"));
        Physics world;
        ASSERT_TRUE(world.createBody(0, static_cast<int32_t>(BodyKind::HELPER), 0.0f, 4.0f));
        ASSERT_TRUE(world.createBody(1, static_cast<int32_t>(BodyKind::SNOWFLAKE), c.distance, 4.0f));
        b2Body* helperBody = world.body(0);
        b2Body* flake = world.body(1);
        if (!c.coreTakesPart) {
            b2Fixture* core = helperBody->GetFixtureList()->GetNext(); // fixtures are listed newest first
            ASSERT_FALSE(core->IsSensor());
            b2Filter filter = core->GetFilterData();
            filter.maskBits &= ~CAT_SNOWFLAKE;
            core->SetFilterData(filter);
        }
        flake->SetLinearVelocity(b2Vec2_zero);
        world.world.Step(0.0f, 8, 3);
        world.attractSnowflakes();
        const b2Vec2 v = flake->GetLinearVelocity();
        EXPECT_NEAR(-v.x, c.expectedGain, 1e-4f);
        EXPECT_NEAR(v.y, 0.0f, 1e-6f);
        EXPECT_EQ(helperBody->GetLinearVelocity(), b2Vec2_zero);
    }
}

// Restitution 5 beats the helper's 0: the fireball bounces off the core
// faster than it came.
TEST_F(PhysicsContacts, FireballBouncesOffTheHelperCoreFiveTimesFaster)
{
    const ObjectId helper = add(BodyKind::HELPER, 0.0f, 0.0f);
    const ObjectId fireball = add(BodyKind::FIREBALL, -1.0f, 0.0f);
    bodyOf(fireball)->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
    b2Body* h = bodyOf(helper);
    b2Body* f = bodyOf(fireball);
    float approach = 0.0f;
    float separation = 0.0f;
    for (int i = 0; i < 60 && separation <= 0.0f; ++i) {
        b2Vec2 n = h->GetWorldCenter() - f->GetWorldCenter();
        n.Normalize();
        approach = b2Dot(f->GetLinearVelocity() - h->GetLinearVelocity(), n);
        physics.step();
        separation = b2Dot(h->GetLinearVelocity() - f->GetLinearVelocity(), n);
    }
    ASSERT_GT(separation, 0.0f);
    EXPECT_GT(approach, 4.9f);
    EXPECT_NEAR(separation, 5.0f * approach, 0.05f * 5.0f * approach);
}

} // namespace
