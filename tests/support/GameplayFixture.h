#pragma once
// A whole game without a window: the real physics world, the real audio
// system (on whatever device ALSOFT_CONF names; the test wrapper gives a WAV
// writer) and the renderer's scene data, with no GL context.  Frames run as
// the main loop runs them, minus events, menus and rendering.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <allegro5/allegro.h>
#include <allegro5/allegro_audio.h>

#include "Audio.h"
#include "Game.h"
#include "Gameplay.h"
#include "GameplayShared.h"
#include "Graphics.h"
#include "MainLoop.h"
#include "ObjectLists.h"
#include "Physics.h"
#include "Random.h"
#include "Scene.h"

// Allegro's OpenAL driver never frees the record of the thread each voice
// starts; that is not the game's leak.  (One test source per executable
// includes this header, so the definition appears once.)
extern "C" const char* __lsan_default_suppressions() { return "leak:al_create_thread\n"; }

class HeadlessGame {
public:
    HeadlessGame() = default;
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;
    ~HeadlessGame() { shutDown(); }

    // Systems as start-up makes them, the seven tracks, seed 6 and the level.
    // False when Allegro or the sound device cannot start.
    bool start()
    {
        if (!al_init() || !al_install_audio())
            return false;
        Systems* systems = new Systems();
        game.systems = systems;
        systems->pendingRemovals.reserve(PENDING_REMOVALS_CAPACITY);
        systems->scene = new Scene();
        systems->graphics = new Graphics(*systems->scene, 1024.0f, 768.0f);
        systems->physics = createPhysics();
        systems->audio = Audio::create();
        if (!systems->physics || !systems->audio)
            return false;
        for (uint32_t t = 0; t < AUDIO_TRACK_COUNT; ++t) {
            const AudioTrack track = static_cast<AudioTrack>(t);
            if (systems->audio->addTrack(trackData(track), trackSampleCount(track)) != static_cast<int32_t>(t))
                return false;
        }
        randomSeed(6);
        setUpLevel(game);
        return true;
    }

    // The rest of a main-loop frame after input and menus.
    void frame()
    {
        if (game.state == GameState::PLAYING)
            playFrame(game);
        game.systems->graphics->frameCount += 1;
        flushRemovals(*game.systems);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    // A snowflake or fireball made by the spawner itself, as on a spawn frame.
    // The fireball's spawn frame also brings a snowflake, which is taken away.
    ObjectId spawnSnowflake()
    {
        spawnAt(SNOWFLAKE_FRAME);
        return game.snowflakes[game.snowflakeCount - 1];
    }
    ObjectId spawnFireball()
    {
        const uint32_t before = game.fireballCount;
        while (game.fireballCount == before) {
            const uint32_t flakes = game.snowflakeCount;
            spawnAt(FIREBALL_FRAME);
            if (game.snowflakeCount > flakes) {
                game.systems->queueRemoval(game.snowflakes[--game.snowflakeCount]);
                flushRemovals(*game.systems);
            }
        }
        return game.fireballs[game.fireballCount - 1];
    }

    // Moves a body, with the given velocity.
    void place(ObjectId id, float x, float y, float vx = 0.0f, float vy = 0.0f)
    {
        b2Body* b = body(id);
        b->SetTransform(b2Vec2(x, y), b->GetAngle());
        b->SetLinearVelocity(b2Vec2(vx, vy));
    }

    // One-shot sounds of a track started so far and not yet reclaimed.
    std::vector<ALLEGRO_SAMPLE_INSTANCE*> soundsOf(AudioTrack track)
    {
        std::vector<ALLEGRO_SAMPLE_INSTANCE*> found;
        for (ALLEGRO_SAMPLE_INSTANCE* instance : audio().oneShots)
            if (al_get_sample_data(al_get_sample(instance)) == trackData(track))
                found.push_back(instance);
        return found;
    }

    Systems& systems() { return *game.systems; }
    Scene& scene() { return *game.systems->scene; }
    Graphics& graphics() { return *game.systems->graphics; }
    Physics& physics() { return *game.systems->physics; }
    Audio& audio() { return *game.systems->audio; }
    b2Body* body(ObjectId id) { return game.systems->physics->body(id); }

    // What must hold between frames, once the removal queue is applied; an
    // empty text when it all holds.
    std::string brokenInvariant()
    {
        char text[160];
        const uint32_t counts[3] = {game.snowflakeCount, game.snowballCount, game.fireballCount};
        const uint32_t limits[3] = {MAX_SNOWFLAKES, MAX_SNOWBALLS, MAX_FIREBALLS};
        const ObjectId* lists[3] = {game.snowflakes, game.snowballs, game.fireballs};
        for (int l = 0; l < 3; ++l)
            if (counts[l] > limits[l])
                return "list " + std::to_string(l) + " over its limit";
        std::vector<ObjectId> listed;
        uint32_t undrawnSnowballs = 0;
        for (int l = 0; l < 3; ++l) {
            for (uint32_t i = 0; i < counts[l]; ++i) {
                const ObjectId id = lists[l][i];
                listed.push_back(id);
                if (!body(id)) {
                    std::snprintf(text, sizeof text, "listed id %u (list %d) has no body", id, l);
                    return text;
                }
                // Only a snowball thrown into a full renderer goes undrawn.
                if (!scene().sceneObjects.get(id)) {
                    if (l != 1) {
                        std::snprintf(text, sizeof text, "listed id %u (list %d) has no scene entry", id, l);
                        return text;
                    }
                    ++undrawnSnowballs;
                }
            }
        }
        for (uint32_t i = 0; i < game.fireballCount; ++i)
            if (!audio().instances.get(game.fireballs[i]))
                return "fireball " + std::to_string(game.fireballs[i]) + " has no fire sound";
        std::sort(listed.begin(), listed.end());
        if (std::adjacent_find(listed.begin(), listed.end()) != listed.end())
            return "an id is listed twice";
        if (scene().entryCount() > MAX_SCENE_ENTRIES)
            return "renderer over 256 entries";
        // Nothing outlives its list: the fixed objects plus the listed ones.
        const size_t listedCount = listed.size();
        if (physics().bodies.size() != FIXED_BODIES + listedCount)
            return "bodies " + std::to_string(physics().bodies.size()) + " for " + std::to_string(listedCount) +
                   " listed";
        if (scene().entryCount() != FIXED_ENTRIES + listedCount - undrawnSnowballs)
            return "scene entries " + std::to_string(scene().entryCount()) + " for " +
                   std::to_string(listedCount) + " listed";
        if (audio().instances.size() != 1 + game.fireballCount)
            return "sound instances " + std::to_string(audio().instances.size());
        if (physics().joints.size() != 1)
            return "joints " + std::to_string(physics().joints.size());
        return "";
    }

    Game game;

    // Platforms, walls, player, helper.
    static constexpr size_t FIXED_BODIES = 4;
    // Platforms, ground, 14 trees, snowman, player, helper.
    static constexpr size_t FIXED_ENTRIES = 19;

private:
    static constexpr uint32_t SNOWFLAKE_FRAME = 15;
    static constexpr uint32_t FIREBALL_FRAME = 150;

    void spawnAt(uint32_t frame)
    {
        const uint32_t counter = game.frameCounter;
        game.frameCounter = frame;
        spawnObjects(game);
        game.frameCounter = counter;
    }

    void shutDown()
    {
        Systems* systems = game.systems;
        if (!systems)
            return;
        delete systems->graphics;
        delete systems->scene;
        delete systems->physics;
        delete systems->audio;
        delete systems;
        game.systems = nullptr;
    }
};

// Builds with AddressSanitizer run long loops for fewer frames.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED_BUILD = true;
#else
constexpr bool SANITIZED_BUILD = false;
#endif
#else
constexpr bool SANITIZED_BUILD = false;
#endif
