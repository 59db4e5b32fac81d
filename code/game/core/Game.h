#pragma once
// The game's records: Systems (the scene and the three systems, the id
// counter and the removal queue) and Game (everything else the run keeps).
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "ObjectKinds.h"

class Scene;
class Graphics;
class Physics;
class Audio;
struct ALLEGRO_JOYSTICK;
struct ImGuiContext;
struct ImFont;

enum class GameState : int32_t {
    MAIN_MENU = 0,
    PLAYING = 1,
    PAUSED = 2,
    WON = 3,
    QUIT = 4,
};

// The scene is what gameplay shows (entries, BVH, camera); the renderer
// draws it.  Both are made and destroyed together.
struct Systems {
    Scene* scene = nullptr;
    Graphics* graphics = nullptr;
    Physics* physics = nullptr;
    Audio* audio = nullptr;
    ObjectId nextObjectId = 0;
    std::vector<ObjectId> pendingRemovals;

    ObjectId takeObjectId() { return nextObjectId++; }
    void queueRemoval(ObjectId id) { pendingRemovals.push_back(id); }
};

constexpr size_t PENDING_REMOVALS_CAPACITY = 1024;

struct Game {
    Systems* systems = nullptr;
    ImGuiContext* imguiContext = nullptr;
    ImFont* titleFont = nullptr;
    ImFont* menuFont = nullptr;
    ALLEGRO_JOYSTICK* joystick = nullptr;
    ObjectId helperId = 0, playerId = 0, platformsId = 0, boundsId = 0, snowmanId = 0;
    ObjectId snowflakes[MAX_SNOWFLAKES] = {};
    uint32_t snowflakeCount = 0;
    ObjectId snowballs[MAX_SNOWBALLS] = {};
    uint32_t snowballCount = 0;
    ObjectId fireballs[MAX_FIREBALLS] = {};
    uint32_t fireballCount = 0;
    ObjectId groundId = 0;
    ObjectId treeIds[TREE_COUNT] = {};
    uint32_t frameCounter = 0;
    glm::vec2 playerPos{0.0f, 0.0f};
    glm::vec2 aimInput{0.0f, 0.0f};
    glm::vec2 aimDir{0.0f, 0.0f};
    float snowGoal = 100.0f;
    float snow = 5.0f;
    GameState state = GameState::MAIN_MENU;
    bool showReadout = false; // F3
};
