#pragma once
// The Box2D world: one body per solid or moving object, the helper's mouse
// joint, the one-way platforms, the helper's pull on snowflakes and the
// contact queries gameplay asks.
#include <cstdint>
#include <vector>

#include <box2d/box2d.h>

#include "ComponentStore.h"
#include "ObjectKinds.h"
#include "StepLength.h"

// Collision categories of the fixtures.
enum CollisionCategory : uint16_t {
    CAT_BOUNDS = 1,
    CAT_PLATFORM = 2,
    CAT_PLAYER = 4,
    CAT_HELPER = 8,
    CAT_SNOWFLAKE = 16,
    CAT_SNOWBALL = 32,
    CAT_FIREBALL = 128,
};

// Position and angle of one body, as getTransforms reports it.
struct BodyTransform {
    float x;
    float y;
    float angle;
};

class ContactListener;

class Physics {
public:
    Physics();
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Builds the recipe of `kind` at (x, y).  Walls and platforms must sit at
    // the origin; kind 6 (the snowman) and unknown kinds build nothing.
    bool createBody(ObjectId id, int32_t kind, float x, float y);
    b2Body* createPlayerBody(float x, float y);
    b2Body* createHelperBody(float x, float y);
    // Sets the body's user data to id and adds it to `bodies`.
    void registerBody(ObjectId id, b2Body* body);

    bool createMouseJoint(ObjectId id);
    // Moves the object's mouse joint target, waking its body, when it differs.
    void setMouseTarget(ObjectId id, b2Vec2 target);

    void step();
    void getTransforms(std::vector<ObjectId>& ids, std::vector<BodyTransform>& transforms) const;
    // Destroying a body destroys its joint too; that joint's entry is stale
    // until removeJoints, with the same ids, drops it.
    void removeBodies(const std::vector<ObjectId>& ids);
    void removeJoints(const std::vector<ObjectId>& ids);

    // The object's body when it stands on a wall or platform (normal from the
    // ground to the object with y > 0.7), else null.
    b2Body* findGround(ObjectId id, b2Vec2* normalOut);
    // Ids of the bodies in non-sensor contact, in the body's contact order.
    std::vector<ObjectId> solidContacts(ObjectId id);
    // The helper's pull on snowflakes; runs once right after every step.
    void attractSnowflakes();

    b2Body* body(ObjectId id);

    b2World world;
    ContactListener* contactListener = nullptr;
    float timeStep = STEP_SECONDS_F;
    b2Body* groundBody = nullptr;
    ComponentStore<b2Body*> bodies;
    ComponentStore<b2Joint*> joints;
};

// Creation that reports failure by null, as start-up expects.
Physics* createPhysics();
