#pragma once
// The world's contact listener.  Its one rule: platforms are one-way, so a
// platform contact only holds while the other body is on the upper side.
#include <box2d/box2d.h>

class ContactListener : public b2ContactListener {
public:
    ~ContactListener() override = default;
    void BeginContact(b2Contact*) override {}
    void EndContact(b2Contact*) override {}
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}
};
