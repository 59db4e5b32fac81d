#pragma once
// A physics world with the generator seeded as at start-up, and a few
// helpers to build, place and run bodies in it.
#include <gtest/gtest.h>

#include "Physics.h"
#include "Random.h"

struct PhysicsWorldFixture : ::testing::Test {
    Physics physics;
    ObjectId nextId = 0;

    void SetUp() override { randomSeed(6); }

    ObjectId add(BodyKind kind, float x = 0.0f, float y = 0.0f)
    {
        const ObjectId id = nextId++;
        EXPECT_TRUE(physics.createBody(id, static_cast<int32_t>(kind), x, y));
        return id;
    }

    b2Body* bodyOf(ObjectId id)
    {
        b2Body* b = physics.body(id);
        EXPECT_NE(b, nullptr);
        return b;
    }

    // Puts the body's centre of mass at p, angle 0, at rest.
    void centreAt(ObjectId id, b2Vec2 p)
    {
        b2Body* b = bodyOf(id);
        b->SetTransform(p - (b->GetWorldCenter() - b->GetPosition()), 0.0f);
        b->SetLinearVelocity(b2Vec2_zero);
        b->SetAngularVelocity(0.0f);
    }

    // Lets the broad phase pair overlapping fixtures without moving anything.
    void pairFixtures() { physics.world.Step(0.0f, 8, 3); }

    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            physics.step();
    }
};
