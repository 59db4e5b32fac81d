// The world's lifecycle, the fixed step, the transform report and removal.
#include "Physics.h"

#include <new>

#include "PhysicsContactListener.h"

namespace {

// The bodies store's removal action; Box2D also destroys the body's
// fixtures, contacts and joints.
void destroyBodyInWorld(b2Body*& body) { body->GetWorld()->DestroyBody(body); }

constexpr int32 VELOCITY_ITERATIONS = 8;
constexpr int32 POSITION_ITERATIONS = 3;

} // namespace

Physics::Physics() : world(b2Vec2(0.0f, -15.0f)), bodies(destroyBodyInWorld)
{
    b2BodyDef groundDef;
    groundBody = world.CreateBody(&groundDef);
    contactListener = new ContactListener();
    world.SetContactListener(contactListener);
    timeStep = STEP_SECONDS_F;
}

// The stores go next (their pointers are dropped without removal actions),
// then the world frees every body and joint still in it.
Physics::~Physics()
{
    delete contactListener;
    contactListener = nullptr;
}

Physics* createPhysics() { return new (std::nothrow) Physics(); }

void Physics::step() { world.Step(timeStep, VELOCITY_ITERATIONS, POSITION_ITERATIONS); }

void Physics::getTransforms(std::vector<ObjectId>& ids, std::vector<BodyTransform>& transforms) const
{
    ids = bodies.idToObj;
    transforms.resize(bodies.components.size());
    for (size_t i = 0; i < bodies.components.size(); ++i) {
        const b2Body* b = bodies.components[i];
        const b2Vec2& p = b->GetPosition();
        transforms[i] = BodyTransform{p.x, p.y, b->GetAngle()};
    }
}

void Physics::removeBodies(const std::vector<ObjectId>& ids) { bodies.removeAll(ids); }

// The joints died with their bodies in removeBodies; only the entries go.
void Physics::removeJoints(const std::vector<ObjectId>& ids) { joints.removeAll(ids); }

b2Body* Physics::body(ObjectId id)
{
    b2Body** found = bodies.get(id);
    return found ? *found : nullptr;
}

void Physics::registerBody(ObjectId id, b2Body* b)
{
    b->GetUserData().pointer = static_cast<uintptr_t>(id);
    bodies.add(id, b);
}

bool Physics::createMouseJoint(ObjectId id)
{
    b2Body* b = body(id);
    if (!b)
        return false;
    b2MouseJointDef def;
    def.bodyA = groundBody;
    def.bodyB = b;
    def.collideConnected = false;
    def.target = b->GetPosition();
    def.maxForce = 50.0f * b->GetMass();
    // Box2D 2.4 wants stiffness and damping; against the static ground body
    // these give exactly a 5 Hz spring with damping ratio 0.99999.
    b2LinearStiffness(def.stiffness, def.damping, 5.0f, 0.99999f, def.bodyA, def.bodyB);
    joints.add(id, world.CreateJoint(&def));
    return true;
}

void Physics::setMouseTarget(ObjectId id, b2Vec2 target)
{
    b2Joint** found = joints.get(id);
    if (!found || (*found)->GetType() != e_mouseJoint)
        return;
    auto* joint = static_cast<b2MouseJoint*>(*found);
    if (joint->GetTarget() != target)
        joint->SetTarget(target); // wakes body B first
}
