#pragma once
// Small pieces the gameplay files share: matrices of playfield objects
// (bodies live in the plane z = 0 and turn about z), pushes on bodies and
// new scene entries.
#include <cmath>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "Physics.h"
#include "Random.h"
#include "Scene.h"

inline glm::mat4 translation(float x, float y, float z = 0.0f)
{
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(x, y, z, 1.0f);
    return m;
}

// T x R: rotate by angle about z, then move to (x, y, 0).
inline glm::mat4 bodyMatrix(float x, float y, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(c, s, 0.0f, 0.0f);
    m[1] = glm::vec4(-s, c, 0.0f, 0.0f);
    m[3] = glm::vec4(x, y, 0.0f, 1.0f);
    return m;
}

// A linear impulse through the centre of mass; a missing body is skipped.
inline void pushBody(b2Body* body, glm::vec2 impulse)
{
    if (body)
        body->ApplyLinearImpulseToCenter(b2Vec2(impulse.x, impulse.y), true);
}

// Where a sound is panned from: the body's x, or the middle without a body.
inline float bodyX(Physics& physics, ObjectId id)
{
    const b2Body* body = physics.body(id);
    return body ? body->GetPosition().x : 0.0f;
}

// A new scene entry with its own pseudo-random sub-type in
// [0, 32767/32768] (which tree, which flake pattern).  The level's
// generator is drawn only when the scene has room, so a full scene changes
// no later draw.  False when the scene is full.
inline bool addToScene(Scene& scene, ObjectId id, ObjectType type, const glm::mat4& transform)
{
    if (scene.isFull())
        return false;
    const float subType = static_cast<float>(randomDraw()) * (1.0f / 32768.0f);
    return scene.addObject(id, type, transform, subType);
}
