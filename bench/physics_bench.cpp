// One playing frame's physics work at full load: walls, platforms, the
// player, the helper on its joint, 256 snowflakes, 16 snowballs and 16
// fireballs.  The world is rebuilt every two seconds of play (untimed) so
// the moving objects stay in the field as the game keeps them.
#include <memory>

#include <benchmark/benchmark.h>

#include "Physics.h"
#include "Random.h"

namespace {

float spread(float lo, float hi) { return lo + (hi - lo) * randomUnit(randomDraw()); }

std::unique_ptr<Physics> buildFullWorld()
{
    randomSeed(6);
    auto physics = std::make_unique<Physics>();
    ObjectId id = 0;
    physics->createBody(id++, static_cast<int32_t>(BodyKind::STATIC_PLATFORMS), 0.0f, 0.0f);
    physics->createBody(id++, static_cast<int32_t>(BodyKind::SCENE_BOUNDS), 0.0f, 0.0f);
    physics->registerBody(id++, physics->createPlayerBody(-8.0f, -6.0f));
    const ObjectId helper = id++;
    physics->registerBody(helper, physics->createHelperBody(0.0f, 4.0f));
    physics->createMouseJoint(helper);
    physics->setMouseTarget(helper, b2Vec2(2.0f, 1.0f));
    for (int i = 0; i < 256; ++i)
        physics->createBody(id++, static_cast<int32_t>(BodyKind::SNOWFLAKE), spread(-10.0f, 10.0f), spread(-6.0f, 8.25f));
    for (int i = 0; i < 16; ++i) {
        const ObjectId ball = id++;
        physics->createBody(ball, static_cast<int32_t>(BodyKind::SNOWBALL), spread(-9.0f, 9.0f), spread(-7.0f, 0.0f));
        b2Vec2 dir(spread(-1.0f, 1.0f), spread(0.2f, 1.0f));
        dir.Normalize();
        physics->body(ball)->ApplyLinearImpulseToCenter(20.0f * dir, true);
    }
    for (int i = 0; i < 16; ++i) {
        const ObjectId fireball = id++;
        const float side = (i % 2) * 2.0f - 1.0f;
        const float lane = static_cast<float>(i % 3);
        physics->createBody(fireball, static_cast<int32_t>(BodyKind::FIREBALL), side * spread(0.0f, 14.45f),
                            lane * 1.5f - 6.05f);
        physics->body(fireball)->ApplyLinearImpulseToCenter(b2Vec2(-side * 5.0f, 0.25f), true);
    }
    return physics;
}

void BM_PhysicsFrameFullLoad(benchmark::State& state)
{
    constexpr int64_t FRAMES_PER_WORLD = 120;
    std::unique_ptr<Physics> physics = buildFullWorld();
    physics->step();
    std::vector<ObjectId> ids;
    std::vector<BodyTransform> transforms;
    int64_t frame = 0;
    for (auto _ : state) {
        if (frame++ == FRAMES_PER_WORLD) {
            state.PauseTiming();
            physics = buildFullWorld();
            physics->step(); // the first step pairs every new fixture at once
            frame = 1;
            state.ResumeTiming();
        }
        physics->step();
        physics->attractSnowflakes();
        physics->getTransforms(ids, transforms);
        benchmark::DoNotOptimize(transforms.data());
    }
    state.counters["bodies"] = static_cast<double>(ids.size());
}

BENCHMARK(BM_PhysicsFrameFullLoad)->Unit(benchmark::kMicrosecond)->Iterations(1200)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
