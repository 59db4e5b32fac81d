// One body recipe per BodyKind.  The values set how the game feels: change
// them together with the gameplay that leans on them.
#include "Physics.h"

#include "InvariantCheck.h"
#include "Random.h"

namespace {

struct FixtureRecipe {
    float density;
    float friction;
    float restitution;
    uint16 category;
    uint16 mask;
    bool sensor;
};

void addFixture(b2Body* body, const b2Shape& shape, const FixtureRecipe& recipe)
{
    b2FixtureDef def;
    def.shape = &shape;
    def.density = recipe.density;
    def.friction = recipe.friction;
    def.restitution = recipe.restitution;
    def.filter.categoryBits = recipe.category;
    def.filter.maskBits = recipe.mask;
    def.filter.groupIndex = 0;
    def.isSensor = recipe.sensor;
    body->CreateFixture(&def);
}

b2CircleShape circle(float radius)
{
    b2CircleShape shape;
    shape.m_radius = radius;
    return shape;
}

// Moving bodies never sleep: the helper's pull and the contact queries
// expect every one of them to be simulated every step.
b2BodyDef dynamicBodyDef(float x, float y)
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    def.angle = 0.0f;
    def.allowSleep = false;
    def.awake = true;
    def.enabled = true;
    def.bullet = false;
    return def;
}

b2Body* createBounds(b2World& world)
{
    b2BodyDef def;
    b2Body* body = world.CreateBody(&def);
    const FixtureRecipe wall{0.0f, 0.2f, 0.0f, CAT_BOUNDS, 0xFFFF, false};
    const struct {
        float halfWidth, halfHeight, x, y;
    } boxes[] = {{1.0f, 8.0f, -11.0f, 0.0f}, {1.0f, 8.0f, 11.0f, 0.0f}, {12.0f, 1.0f, 0.0f, 9.0f}, {12.0f, 1.0f, 0.0f, -9.0f}};
    for (const auto& box : boxes) {
        b2PolygonShape shape;
        shape.SetAsBox(box.halfWidth, box.halfHeight, b2Vec2(box.x, box.y), 0.0f);
        addFixture(body, shape, wall);
    }
    return body;
}

// Three platforms a side, narrowing towards the top.
b2Body* createPlatforms(b2World& world)
{
    b2BodyDef def;
    b2Body* body = world.CreateBody(&def);
    const FixtureRecipe platform{0.0f, 0.1f, 0.0f, CAT_PLATFORM, 0xFFFF, false};
    for (float x : {-5.0f, 5.0f}) {
        for (int row = 0; row < 3; ++row) {
            b2PolygonShape shape;
            const float halfWidth = 2.0f - 0.5f * static_cast<float>(row);
            shape.SetAsBox(halfWidth, 0.1f, b2Vec2(x, -6.0f + 2.0f * static_cast<float>(row)), 0.0f);
            addFixture(body, shape, platform);
        }
    }
    return body;
}

// Snowflakes, snowballs and fireballs: one solid circle each, with a spin
// from one draw of the game's generator.
struct BallRecipe {
    float radius;
    FixtureRecipe fixture;
    float gravityScale;
    float linearDamping;
    b2Vec2 velocity;
    float spinScale;
    float spinOffset;
};

b2Body* createBall(b2World& world, const BallRecipe& recipe, float x, float y)
{
    b2BodyDef def = dynamicBodyDef(x, y);
    def.gravityScale = recipe.gravityScale;
    def.linearDamping = recipe.linearDamping;
    def.linearVelocity = recipe.velocity;
    const float u = randomUnit(randomDraw());
    def.angularVelocity = (u + recipe.spinOffset) * recipe.spinScale;
    b2Body* body = world.CreateBody(&def);
    addFixture(body, circle(recipe.radius), recipe.fixture);
    return body;
}

const BallRecipe SNOWFLAKE{0.2f, {0.3f, 1.0f, 0.0f, CAT_SNOWFLAKE, 0x00A8, false}, 0.1f, 0.4f, b2Vec2(0.0f, -2.0f), 6.0f, -0.5f};
const BallRecipe SNOWBALL{0.2f, {10.0f, 1.0f, 0.0f, CAT_SNOWBALL, 0x00CA, false}, 1.0f, 0.0f, b2Vec2(0.0f, 0.0f), 12.0f, -0.5f};
// Restitution 5: Box2D mixes restitution as the larger of the two, so a
// fireball leaves every collision faster than it came.
const BallRecipe FIREBALL{0.3375f, {3.4f, 1.0f, 5.0f, CAT_FIREBALL, 0x0078, false}, 0.01f, 0.0f, b2Vec2(0.0f, 0.0f), 2.0f, 0.5f};

} // namespace

// The origin sits at the feet, two units below the point asked for.
b2Body* Physics::createPlayerBody(float x, float y)
{
    b2BodyDef def = dynamicBodyDef(x, y - 2.0f);
    def.fixedRotation = true;
    def.linearDamping = 1.1f;
    def.gravityScale = 1.0f;
    b2Body* body = world.CreateBody(&def);
    const b2Vec2 outline[8] = {{0.125f, 0.0f},   {0.25f, 0.25f},  {0.25f, 1.25f},  {0.125f, 1.5f},
                               {-0.125f, 1.5f}, {-0.25f, 1.25f}, {-0.25f, 0.25f}, {-0.125f, 0.0f}};
    b2PolygonShape shape;
    shape.Set(outline, 8);
    addFixture(body, shape, {3.0f, 2.0f, 0.0f, CAT_PLAYER, 0x0003, false});
    return body;
}

// A tiny solid core that catches, inside a massless sensor ring that pulls.
b2Body* Physics::createHelperBody(float x, float y)
{
    b2BodyDef def = dynamicBodyDef(x, y);
    def.fixedRotation = true;
    def.gravityScale = 0.1f;
    b2Body* body = world.CreateBody(&def);
    addFixture(body, circle(0.04f), {0.3f, 1.0f, 0.0f, CAT_HELPER, 0x00B1, false});
    addFixture(body, circle(1.4f), {0.0f, 0.2f, 0.0f, CAT_HELPER, 0x0030, true});
    return body;
}

bool Physics::createBody(ObjectId id, int32_t kind, float x, float y)
{
    b2Body* body = nullptr;
    switch (static_cast<BodyKind>(kind)) {
    case BodyKind::SCENE_BOUNDS:
        INVARIANT_CHECK(x == 0.0f && y == 0.0f);
        body = createBounds(world);
        break;
    case BodyKind::STATIC_PLATFORMS:
        INVARIANT_CHECK(x == 0.0f && y == 0.0f);
        body = createPlatforms(world);
        break;
    case BodyKind::PLAYER:
        body = createPlayerBody(x, y);
        break;
    case BodyKind::HELPER:
        body = createHelperBody(x, y);
        break;
    case BodyKind::SNOWFLAKE:
        body = createBall(world, SNOWFLAKE, x, y);
        break;
    case BodyKind::SNOWBALL:
        body = createBall(world, SNOWBALL, x, y);
        break;
    case BodyKind::FIREBALL:
        body = createBall(world, FIREBALL, x, y);
        break;
    case BodyKind::SNOWMAN:
    default:
        return false;
    }
    registerBody(id, body);
    return true;
}
