// A long run of playing frames under random input: every invariant of the
// object lists and stores holds after every frame, and memory stays flat.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include <glm/glm.hpp>

#include "ScriptedPlayer.h"

namespace {

// Full length in the optimised build; the sanitizer build runs less.
constexpr uint32_t SOAK_FRAMES = SANITIZED_BUILD ? 30000 : 100000;

size_t residentKiB()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%lu %lu", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * 4 : 0;
}

// Stretches of random presses alternate with stretches where the scripted
// player plays, so that rounds are also won and started again.
class RandomInput {
public:
    explicit RandomInput(HeadlessGame& world) : world(world), game(world.game), player(world) {}

    // The input of one frame, in the main loop's order: events (aim, Space,
    // Escape, mouse), then the held keys.
    void act()
    {
        if (stretch == 0) {
            stretch = 300 + pick(3000);
            scripted = chance(0.5f);
        }
        --stretch;
        // Now and then, with snow to spare, a burst of throws straight up,
        // one a frame, so that the balls are in the air together.
        if (burst == 0 && !scripted && game.snow >= 40.0f && chance(0.002f))
            burst = 20;
        if (burst > 0 && game.state == GameState::PLAYING) {
            --burst;
            game.aimInput = {0.0f, 0.0f};
            addAimInput(game, {0.0f, 1.0f});
            throwSnowball(game);
        }
        if (scripted && game.state == GameState::PLAYING) {
            player.act();
            if (chance(0.002f))
                togglePause();
            return;
        }
        if (chance(0.02f)) {
            const glm::vec2 aims[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {0, 0}};
            game.aimInput = {0.0f, 0.0f};
            addAimInput(game, aims[pick(8)]);
        }
        if (chance(0.01f) && game.state == GameState::PLAYING) {
            if (glm::length(game.aimDir) > 0.5f)
                throwSnowball(game);
            else
                jumpPlayer(game);
        }
        if (chance(0.002f))
            togglePause();
        // Mostly after some snowflake, so that snow piles up and games are won.
        if (chance(0.05f))
            setHelperTarget(game, {uniform(-12.0f, 12.0f), uniform(-10.0f, 10.0f)});
        else if (chance(0.3f) && game.snowflakeCount > 0) {
            const b2Vec2 flake = world.body(game.snowflakes[pick(game.snowflakeCount)])->GetPosition();
            setHelperTarget(game, {flake.x, flake.y});
        }
        if (chance(0.01f))
            move = static_cast<float>(pick(3)) * 0.8f - 0.8f;
        if (game.state == GameState::PLAYING && move != 0.0f)
            rollPlayer(game, move);
        // "Play Again?" a little while after a win.
        if (game.state == GameState::WON && chance(0.05f))
            startNewGame(game);
    }

private:
    bool chance(float p) { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng) < p; }
    uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    void togglePause()
    {
        if (game.state == GameState::PLAYING)
            game.state = GameState::PAUSED;
        else if (game.state == GameState::PAUSED)
            game.state = GameState::PLAYING;
    }

    HeadlessGame& world;
    Game& game;
    std::mt19937 rng{2024};
    ScriptedPlayer player;
    float move = 0.0f;
    uint32_t burst = 0;
    // The run opens with a won round.
    uint32_t stretch = 3000;
    bool scripted = true;
};

TEST(Soak, RandomPlayKeepsEveryInvariant)
{
    HeadlessGame world;
    ASSERT_TRUE(world.start());
    Game& game = world.game;
    game.state = GameState::PLAYING;
    RandomInput input(world);

    size_t residentAtQuarter = 0;
    uint32_t wins = 0, mostFlakes = 0, mostSnowballs = 0, mostFireballs = 0, mostEntries = 0;
    for (uint32_t frame = 1; frame <= SOAK_FRAMES; ++frame) {
        input.act();
        const bool wasWon = game.state == GameState::WON;
        world.frame();
        wins += !wasWon && game.state == GameState::WON;
        mostFlakes = std::max(mostFlakes, game.snowflakeCount);
        mostSnowballs = std::max(mostSnowballs, game.snowballCount);
        mostFireballs = std::max(mostFireballs, game.fireballCount);
        mostEntries = std::max(mostEntries, world.scene().entryCount());
        const std::string broken = world.brokenInvariant();
        ASSERT_EQ(broken, "") << "frame " << frame;
        if (frame == SOAK_FRAMES / 4)
            residentAtQuarter = residentKiB();
    }
    std::printf("%u frames: %u wins; at most %u snowflakes, %u snowballs, %u fireballs, %u entries; "
                "%zu one-shot sounds held\n",
                SOAK_FRAMES, wins, mostFlakes, mostSnowballs, mostFireballs, mostEntries,
                world.audio().oneShots.size());
    EXPECT_EQ(mostSnowballs, MAX_SNOWBALLS);
    EXPECT_GT(mostFireballs, 0u);
    EXPECT_GT(wins, 0u);
    // AddressSanitizer holds freed memory back on purpose; judge only
    // the plain build.
    if (!SANITIZED_BUILD) {
        const size_t growth = residentKiB() - residentAtQuarter;
        std::printf("resident memory grew by %zu KiB over the last three quarters\n", growth);
        EXPECT_LT(growth, 2048u);
    }
}

} // namespace
