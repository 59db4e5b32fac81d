// Contact rules and queries: one-way platforms, the helper's pull on
// snowflakes, the ground test and the solid-contact list.  All of them read
// Box2D's contacts and keep nothing between calls.
#include <algorithm>
#include <cfloat>

#include "Physics.h"
#include "PhysicsContactListener.h"

namespace {

uint16 categoryOf(const b2Fixture* fixture) { return fixture->GetFilterData().categoryBits; }

// The contact's world normal (from fixture A's body to fixture B's), or
// false when its manifold has no points and so no normal.
bool contactNormal(b2Contact* contact, b2Vec2& normal)
{
    if (contact->GetManifold()->pointCount == 0)
        return false;
    b2WorldManifold worldManifold;
    contact->GetWorldManifold(&worldManifold);
    normal = worldManifold.normal;
    return true;
}

ObjectId idOf(b2Body* body) { return static_cast<ObjectId>(body->GetUserData().pointer); }

} // namespace

// Platforms hold only bodies above them: a contact whose normal from the
// platform to the other body is not mostly upward is switched off for
// this step.  Box2D re-enables it before the next one.
void ContactListener::PreSolve(b2Contact* contact, const b2Manifold*)
{
    const uint16 a = categoryOf(contact->GetFixtureA());
    const uint16 b = categoryOf(contact->GetFixtureB());
    if (std::min(a, b) != CAT_PLATFORM)
        return;
    const float sign = a <= b ? 1.0f : -1.0f;
    b2Vec2 normal;
    if (!contactNormal(contact, normal))
        return;
    if (normal.y * sign < 0.3f)
        contact->SetEnabled(false);
}

// Only walls and platforms count as ground.  A platform contact switched
// off by PreSolve still counts when its normal qualifies.
b2Body* Physics::findGround(ObjectId id, b2Vec2* normalOut)
{
    b2Body* self = body(id);
    if (!self)
        return nullptr;
    for (b2ContactEdge* edge = self->GetContactList(); edge; edge = edge->next) {
        if (edge->other->GetType() == b2_dynamicBody)
            continue;
        b2Vec2 normal;
        if (!contactNormal(edge->contact, normal))
            continue;
        const float sign = edge->contact->GetFixtureA()->GetBody() == self ? -1.0f : 1.0f;
        const b2Vec2 n = sign * normal;
        if (n.y > 0.7f) {
            if (normalOut)
                *normalOut = n;
            return self;
        }
    }
    return nullptr;
}

// Contacts count from the moment the broad phase pairs the fixtures, so an
// object is reported slightly before the shapes meet.
std::vector<ObjectId> Physics::solidContacts(ObjectId id)
{
    std::vector<ObjectId> ids;
    b2Body* self = body(id);
    if (!self)
        return ids;
    for (b2ContactEdge* edge = self->GetContactList(); edge; edge = edge->next) {
        const b2Contact* contact = edge->contact;
        if (!contact->GetFixtureA()->IsSensor() && !contact->GetFixtureB()->IsSensor())
            ids.push_back(idOf(edge->other));
    }
    return ids;
}

// Both helper fixtures pull every snowflake they are paired with, hardest
// near the centre.  The fall-off is not clamped: past one radius it grows
// again, which gives the core its strong grab.
void Physics::attractSnowflakes()
{
    for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext()) {
        b2Fixture* h = contact->GetFixtureA();
        b2Fixture* f = contact->GetFixtureB();
        if (categoryOf(f) < categoryOf(h))
            std::swap(h, f);
        if (categoryOf(h) != CAT_HELPER || categoryOf(f) != CAT_SNOWFLAKE)
            continue;
        b2Body* flake = f->GetBody();
        const b2Vec2 d = h->GetBody()->GetWorldCenter() - flake->GetWorldCenter();
        float len = d.Length();
        b2Vec2 dir = d;
        if (len < FLT_EPSILON)
            len = 0.0f; // at the centre: the zero-length difference gives no push
        else
            dir = (1.0f / len) * d;
        const float helperRadius = h->GetShape()->m_radius;
        const float flakeRadius = f->GetShape()->m_radius;
        const float s = std::max(0.0f, len - flakeRadius) / helperRadius;
        const float k = (1.0f - s) * (1.0f - s) * 0.7f * flake->GetMass();
        if (flake->GetType() == b2_dynamicBody)
            flake->ApplyLinearImpulse(k * dir, flake->GetWorldCenter() + (len - helperRadius) * d, true);
    }
}
