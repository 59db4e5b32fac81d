// Placeholder until the physics module lands.
#include "Physics.h"

#include <new>

class ContactListener : public b2ContactListener {};

// Gravity pulls along negative y at 15 units per second squared, so positive y is up in this
// world.
Physics::Physics() : world(b2Vec2(0.0f, -15.0f)) {}
Physics::~Physics() {}
bool Physics::createBody(ObjectId, int32_t, float, float) { return false; }
b2Body* Physics::createPlayerBody(float, float) { return nullptr; }
b2Body* Physics::createHelperBody(float, float) { return nullptr; }
void Physics::registerBody(ObjectId, b2Body*) {}
bool Physics::createMouseJoint(ObjectId) { return false; }
void Physics::setMouseTarget(ObjectId, b2Vec2) {}
void Physics::step() {}
// Both lists come back empty, so nothing from an earlier call is left in the caller's vectors and
// the two stay equal in length.
void Physics::getTransforms(std::vector<ObjectId>& ids, std::vector<BodyTransform>& transforms) const
{
    ids.clear();
    transforms.clear();
}
void Physics::removeBodies(const std::vector<ObjectId>&) {}
void Physics::removeJoints(const std::vector<ObjectId>&) {}
b2Body* Physics::findGround(ObjectId, b2Vec2*) { return nullptr; }
std::vector<ObjectId> Physics::solidContacts(ObjectId) { return {}; }
void Physics::attractSnowflakes() {}
b2Body* Physics::body(ObjectId) { return nullptr; }
// A failed allocation gives null instead of throwing std::bad_alloc, and initSystems tests for
// that null to stop start-up.
Physics* createPhysics() { return new (std::nothrow) Physics(); }
