// One whole playing frame without rendering, at full load: the renderer's
// 256 entries taken by the 19 fixed objects, 16 snowballs, 16 fireballs and
// 205 snowflakes.  Spawn, physics step, attraction, contacts and the sync
// with its BVH rebuild are timed; restoring the load between frames is not.
// Run it through scripts/test-env.sh, which gives it a sound device.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "GameplayFixture.h"

namespace {

struct Spot {
    float x, y, vx, vy;
};

class FullLoad {
public:
    bool start()
    {
        if (!world.start())
            return false;
        world.game.state = GameState::PLAYING;
        world.frames(2); // the player settles on the floor
        // Spots are kept apart from the fireballs and the helper's core, so
        // that a frame sees the contacts of steady play rather than every
        // pair overlapping anew; flakes near the helper are still pulled in.
        std::mt19937 rng(7);
        auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
        for (uint32_t i = 0; i < MAX_FIREBALLS; ++i) {
            const float side = (i % 2) ? 1.0f : -1.0f;
            fireballSpots.push_back({side * uniform(1.0f, 9.5f), uniform(-6.0f, 6.0f), -side * 4.0f, 0.0f});
        }
        auto clearSpot = [&]() {
            for (;;) {
                const Spot s{uniform(-9.5f, 9.5f), uniform(-7.0f, 7.5f), 0.0f, -2.0f};
                bool clear = std::hypot(s.x, s.y - 4.0f) > 0.6f;
                for (const Spot& f : fireballSpots)
                    clear = clear && std::hypot(s.x - f.x, s.y - f.y) > 1.2f;
                if (clear)
                    return s;
            }
        };
        for (uint32_t i = 0; i < MAX_SNOWBALLS; ++i)
            snowballSpots.push_back(clearSpot());
        const uint32_t flakes = MAX_SCENE_ENTRIES - HeadlessGame::FIXED_ENTRIES - MAX_SNOWBALLS - MAX_FIREBALLS;
        for (uint32_t i = 0; i < flakes; ++i)
            flakeSpots.push_back(clearSpot());
        restore();
        return world.scene().entryCount() == MAX_SCENE_ENTRIES;
    }

    // Tops the lists up and puts every moving body back on its spot.
    void restore()
    {
        Game& game = world.game;
        game.snow = 50.0f;
        game.aimDir = {0.0f, 1.0f};
        while (game.snowballCount < MAX_SNOWBALLS)
            throwSnowball(game);
        while (game.fireballCount < MAX_FIREBALLS)
            world.spawnFireball();
        while (game.snowflakeCount < flakeSpots.size())
            world.spawnSnowflake();
        place(game.snowballs, snowballSpots);
        place(game.fireballs, fireballSpots);
        place(game.snowflakes, flakeSpots);
        world.place(game.playerId, -8.0f, -8.0f);
        world.place(game.helperId, 0.0f, 4.0f);
    }

    HeadlessGame world;

private:
    void place(const ObjectId* list, const std::vector<Spot>& spots)
    {
        for (size_t i = 0; i < spots.size(); ++i)
            world.place(list[i], spots[i].x, spots[i].y, spots[i].vx, spots[i].vy);
    }

    std::vector<Spot> snowballSpots, fireballSpots, flakeSpots;
};

// One playing frame, or one of its parts (for seeing where the time goes),
// against the full load restored between iterations.
template <void (*Part)(Game&)>
void BM_FramePart(benchmark::State& state)
{
    FullLoad load;
    if (!load.start()) {
        state.SkipWithError("no sound device or the load did not fit; run through scripts/test-env.sh");
        return;
    }
    Game& game = load.world.game;
    for (auto _ : state) {
        Part(game);
        state.PauseTiming();
        flushRemovals(load.world.systems());
        load.restore();
        state.ResumeTiming();
    }
    state.counters["entries"] = load.world.scene().entryCount();
    state.counters["bodies"] = static_cast<double>(load.world.physics().bodies.size());
}

void stepAndAttract(Game& game)
{
    game.systems->physics->step();
    game.systems->physics->attractSnowflakes();
}

BENCHMARK_TEMPLATE(BM_FramePart, playFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_FramePart, stepAndAttract)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_FramePart, syncTransforms)->Unit(benchmark::kMicrosecond);

} // namespace
