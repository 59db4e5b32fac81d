#pragma once
// A program that plays the game: it steers the helper towards snowflakes,
// keeps the player under the snowman and throws snowballs at fireballs that
// would reach it.
#include <cmath>
#include <iterator>
#include <map>

#include <glm/glm.hpp>

#include "GameplayFixture.h"

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(HeadlessGame& world) : world(world), game(world.game) {}

    // The input of one frame, given where it runs in the main loop: after
    // the events, before the playing block.
    void act()
    {
        steerHelper();
        keepToTheMiddle();
        defendSnowman();
    }

    uint32_t throws = 0;

private:
    glm::vec2 position(ObjectId id)
    {
        const b2Vec2 p = world.body(id)->GetPosition();
        return {p.x, p.y};
    }
    glm::vec2 velocity(ObjectId id)
    {
        const b2Vec2 v = world.body(id)->GetLinearVelocity();
        return {v.x, v.y};
    }

    // Chase the snowflake that is cheapest to reach, favouring low ones.
    void steerHelper()
    {
        const glm::vec2 helper = position(game.helperId);
        float best = INFINITY;
        glm::vec2 target = helper;
        for (uint32_t i = 0; i < game.snowflakeCount; ++i) {
            const glm::vec2 flake = position(game.snowflakes[i]);
            if (flake.y > 7.5f)
                continue;
            const float cost = glm::length(flake - helper) + 0.4f * (flake.y + 8.0f);
            if (cost < best) {
                best = cost;
                target = flake + 0.2f * velocity(game.snowflakes[i]);
            }
        }
        setHelperTarget(game, target);
    }

    // Under the snowman fireballs are met closest; roll back after recoil.
    void keepToTheMiddle()
    {
        const float x = game.playerPos.x;
        if (std::fabs(x) > 0.6f)
            rollPlayer(game, x < 0.0f ? 0.8f : -0.8f);
    }

    // The snowman's top plus the margin at which a fireball melts it.
    float meltHeight() const { return (game.snow / game.snowGoal) * 8.0f - 9.4f + 1.45f; }

    void defendSnowman()
    {
        forgetGoneFireballs();
        if (game.snow < 2.0f)
            return;
        for (uint32_t i = 0; i < game.fireballCount; ++i) {
            const ObjectId f = game.fireballs[i];
            const glm::vec2 p = position(f);
            const glm::vec2 v = velocity(f);
            const bool approaching = p.x * v.x < 0.0f && std::fabs(p.x) < 9.0f && std::fabs(p.x) > 0.6f;
            if (!approaching || p.y > meltHeight() + 0.8f)
                continue;
            auto last = lastThrowAt.find(f);
            if (last != lastThrowAt.end() && game.frameCounter - last->second < 40)
                continue;
            glm::vec2 aim;
            if (!interceptAim(p, v, aim))
                continue;
            // As a joystick aims: the stick replaces the arrow keys' aim.
            game.aimInput = {0.0f, 0.0f};
            addAimInput(game, aim);
            throwSnowball(game);
            ++throws;
            game.aimInput = {0.0f, 0.0f};
            addAimInput(game, {0.0f, 0.0f});
            lastThrowAt[f] = game.frameCounter;
            return;
        }
    }

    void forgetGoneFireballs()
    {
        for (auto it = lastThrowAt.begin(); it != lastThrowAt.end();)
            it = isInList(game.fireballs, game.fireballCount, it->first) ? std::next(it) : lastThrowAt.erase(it);
    }

    // Direction of a throw whose ball meets the fireball under gravity.
    bool interceptAim(glm::vec2 fireball, glm::vec2 fireballVelocity, glm::vec2& aim)
    {
        constexpr float GRAVITY = 15.0f;
        const float speed = 20.0f / (3.14159265f * 0.04f * 10.0f);
        const glm::vec2 start = game.playerPos + glm::vec2(0.0f, 0.75f);
        for (float t = 1.0f / 60.0f; t < 1.5f; t += 1.0f / 60.0f) {
            const glm::vec2 lead = fireball + fireballVelocity * t - start + glm::vec2(0.0f, 0.5f * GRAVITY * t * t);
            if (glm::length(lead) <= speed * t) {
                aim = glm::normalize(lead);
                return true;
            }
        }
        return false;
    }

    HeadlessGame& world;
    Game& game;
    std::map<ObjectId, uint32_t> lastThrowAt;
};
