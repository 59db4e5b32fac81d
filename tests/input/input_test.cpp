// The player's controls as the frame loop delivers them: Space throws with
// an arrow held and jumps without, the joystick's buttons and sticks, the
// held A and D keys (A wins), and losing the window's focus, which forgets
// what was held and pauses.  Events are crafted; the world is the real headless game.
#include <cmath>

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include "PlayerOnFloor.h"

namespace {

ALLEGRO_EVENT eventOfType(unsigned type)
{
    ALLEGRO_EVENT event{};
    event.type = type;
    return event;
}
ALLEGRO_EVENT keyDown(int keycode)
{
    ALLEGRO_EVENT event = eventOfType(ALLEGRO_EVENT_KEY_DOWN);
    event.keyboard.keycode = keycode;
    return event;
}
ALLEGRO_EVENT keyUp(int keycode)
{
    ALLEGRO_EVENT event = eventOfType(ALLEGRO_EVENT_KEY_UP);
    event.keyboard.keycode = keycode;
    return event;
}
ALLEGRO_EVENT joystickButton(int button)
{
    ALLEGRO_EVENT event = eventOfType(ALLEGRO_EVENT_JOYSTICK_BUTTON_DOWN);
    event.joystick.button = button;
    return event;
}

class Input : public PlayerOnFloor {
protected:
    void SetUp() override
    {
        PlayerOnFloor::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(world.physics().findGround(game.playerId, nullptr), nullptr);
    }
    void send(const ALLEGRO_EVENT& event) { handleEvent(event, game); }
    // Runs frames until the player stands still on the floor again.
    void land()
    {
        for (int i = 0; i < 300; ++i) {
            world.frame();
            if (world.physics().findGround(game.playerId, nullptr) && std::fabs(player().GetLinearVelocity().y) < 0.01f)
                return;
        }
        FAIL() << "the player did not land";
    }

    // What one input did: a jump (upward kick) and/or thrown snowballs.
    struct Outcome {
        bool jumped;
        uint32_t thrown;
    };
    template <typename Act>
    Outcome outcomeOf(Act act)
    {
        const float vy = player().GetLinearVelocity().y;
        const uint32_t balls = game.snowballCount;
        act();
        return {player().GetLinearVelocity().y - vy > 1.0f, game.snowballCount - balls};
    }
};

TEST_F(Input, SpaceJumpsWithoutAnArrowAndThrowsAlongAHeldOne)
{
    Outcome o = outcomeOf([&] { send(keyDown(ALLEGRO_KEY_SPACE)); });
    EXPECT_TRUE(o.jumped);
    EXPECT_EQ(o.thrown, 0u);

    land();
    send(keyDown(ALLEGRO_KEY_LEFT));
    EXPECT_EQ(game.aimDir, glm::vec2(-1.0f, 0.0f));
    o = outcomeOf([&] { send(keyDown(ALLEGRO_KEY_SPACE)); });
    EXPECT_FALSE(o.jumped);
    ASSERT_EQ(o.thrown, 1u);
    EXPECT_LT(world.body(game.snowballs[0])->GetLinearVelocity().x, 0.0f) << "thrown to the left";

    send(keyUp(ALLEGRO_KEY_LEFT));
    land();
    o = outcomeOf([&] { send(keyDown(ALLEGRO_KEY_SPACE)); });
    EXPECT_TRUE(o.jumped) << "the arrow was released";
    EXPECT_EQ(o.thrown, 0u);
}

// Left held, the window loses focus (the game pauses), Left is released in
// another window: no key-up arrives, and after resuming Space must jump, not
// throw.
TEST_F(Input, LosingFocusForgetsTheHeldArrows)
{
    send(keyDown(ALLEGRO_KEY_LEFT));
    send(keyDown(ALLEGRO_KEY_UP));
    send(eventOfType(ALLEGRO_EVENT_DISPLAY_SWITCH_OUT));
    EXPECT_EQ(game.aimInput, glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(game.aimDir, glm::vec2(0.0f, 0.0f));
    send(eventOfType(ALLEGRO_EVENT_DISPLAY_SWITCH_IN));
    EXPECT_EQ(game.state, GameState::PAUSED);
    send(keyDown(ALLEGRO_KEY_ESCAPE)); // the player resumes
    ASSERT_EQ(game.state, GameState::PLAYING);
    const Outcome o = outcomeOf([&] { send(keyDown(ALLEGRO_KEY_SPACE)); });
    EXPECT_TRUE(o.jumped);
    EXPECT_EQ(o.thrown, 0u);
}

TEST_F(Input, JoystickButtonsFiveAndNineThrowAlongTheAimAndTheRestJump)
{
    const struct {
        int button;
        bool aimed;
        bool jumps;
        uint32_t throws;
    } cases[] = {
        {5, true, false, 1}, {9, true, false, 1}, {5, false, false, 0}, {9, false, false, 0},
        {0, false, true, 0}, {3, true, true, 0},  {10, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << (c.aimed ? " aimed" : " not aimed"));
        land();
        game.snow = 10.0f;
        game.aimInput = {0.0f, 0.0f};
        game.aimDir = c.aimed ? glm::vec2(0.0f, 1.0f) : glm::vec2(0.0f, 0.0f);
        const Outcome o = outcomeOf([&] { send(joystickButton(c.button)); });
        EXPECT_EQ(o.jumped, c.jumps);
        EXPECT_EQ(o.thrown, c.throws);
    }
    game.state = GameState::PAUSED;
    game.aimDir = {0.0f, 1.0f};
    const Outcome paused = outcomeOf([&] {
        send(joystickButton(5));
        send(joystickButton(0));
    });
    EXPECT_FALSE(paused.jumped);
    EXPECT_EQ(paused.thrown, 0u);
}

TEST_F(Input, HeldKeysRollWithAWinningOverDAndTheLeftStickOverBoth)
{
    const struct {
        bool a, d;
        bool joystick;
        float stickX;
        float push; // the x velocity change times the player's mass
    } cases[] = {
        {false, false, false, 0.0f, 0.0f}, {false, true, false, 0.0f, 0.8f},  {true, false, false, 0.0f, -0.8f},
        {true, true, false, 0.0f, -0.8f},  {true, false, true, 0.5f, 0.4f},   {false, true, true, -1.0f, -0.8f},
        {false, true, true, 0.2f, 0.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "A " << c.a << ", D " << c.d << ", stick " << c.joystick << " " << c.stickX);
        HeldInput held;
        held.a = c.a;
        held.d = c.d;
        held.joystick = c.joystick;
        held.leftStickX = c.stickX;
        const float vx = player().GetLinearVelocity().x;
        applyHeldInput(game, held);
        EXPECT_NEAR((player().GetLinearVelocity().x - vx) * player().GetMass(), c.push, 1e-4f);
        world.frames(1);
    }
}

// An idle gamepad (or a laptop's accelerometer) must not take the arrows'
// aim away: the right stick aims only beyond the dead zone, and when it comes
// back the arrows still held aim again, as without a joystick.
TEST_F(Input, TheRightStickAimsOnlyBeyondItsDeadZone)
{
    const float d = std::sqrt(0.5f);
    const struct {
        bool leftHeld;
        glm::vec2 stick; // Allegro's axes: y grows downwards
        glm::vec2 aim;
    } cases[] = {
        {true, {0.0f, 0.0f}, {-1.0f, 0.0f}},   // centred: the arrow aims
        {true, {0.05f, -0.15f}, {-1.0f, 0.0f}}, // resting off centre, within 0.2
        {true, {0.6f, -0.8f}, {0.6f, 0.8f}},    // pushed: the stick aims
        {true, {0.0f, 0.0f}, {-1.0f, 0.0f}},   // and lets go again
        {false, {0.1f, 0.1f}, {0.0f, 0.0f}},   // nothing held, stick at rest
        {false, {0.0f, 0.3f}, {0.0f, -1.0f}},  // just beyond the dead zone
        {false, {0.19f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Left " << c.leftHeld << ", stick " << c.stick.x << " " << c.stick.y);
        game.aimInput = c.leftHeld ? glm::vec2(-1.0f, 0.0f) : glm::vec2(0.0f, 0.0f);
        HeldInput held;
        held.joystick = true;
        held.rightStick = c.stick;
        applyHeldInput(game, held);
        EXPECT_NEAR(game.aimDir.x, c.aim.x, 1e-5f);
        EXPECT_NEAR(game.aimDir.y, c.aim.y, 1e-5f);
    }

    // Whole frames with an idle pad: Up and Right still throw diagonally,
    // and Space with the arrows released jumps.
    land();
    game.snow = 10.0f;
    game.aimInput = {0.0f, 0.0f};
    send(keyDown(ALLEGRO_KEY_UP));
    send(keyDown(ALLEGRO_KEY_RIGHT));
    HeldInput idle;
    idle.joystick = true;
    idle.rightStick = {0.08f, 0.12f};
    applyHeldInput(game, idle);
    EXPECT_NEAR(game.aimDir.x, d, 1e-5f);
    EXPECT_NEAR(game.aimDir.y, d, 1e-5f);
    Outcome o = outcomeOf([&] { send(keyDown(ALLEGRO_KEY_SPACE)); });
    ASSERT_EQ(o.thrown, 1u) << "the arrows aim with an idle pad connected";
    const b2Vec2 v = world.body(game.snowballs[game.snowballCount - 1])->GetLinearVelocity();
    EXPECT_GT(v.x, 0.0f);
    EXPECT_GT(v.y, 0.0f);

    send(keyUp(ALLEGRO_KEY_UP));
    send(keyUp(ALLEGRO_KEY_RIGHT));
    applyHeldInput(game, idle);
    EXPECT_EQ(game.aimDir, glm::vec2(0.0f, 0.0f));
    land();
    o = outcomeOf([&] { send(keyDown(ALLEGRO_KEY_SPACE)); });
    EXPECT_TRUE(o.jumped);
    EXPECT_EQ(o.thrown, 0u);
}

} // namespace
