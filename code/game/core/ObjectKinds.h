#pragma once
// The kinds of game object and two of the three numberings that name them:
// the game's ObjectType (what it asks the scene for) and the physics
// BodyKind (which body recipe is built).  The third, the renderer's
// MeshType, lives with the scene (MeshTypes.h).  The orders differ on
// purpose; each side keeps its own.
#include <cstdint>

using ObjectId = uint32_t;

enum class ObjectType : uint32_t {
    PLAYER = 0,
    HELPER = 1,
    SNOWFLAKE = 2,
    SNOWBALL = 3,
    SNOWMAN = 4,
    FIREBALL = 5,
    STATIC_PLATFORMS = 6,
    SCENE_BOUNDS = 7,
    GROUND = 8,
    TREE = 9,
};

enum class BodyKind : int32_t {
    SCENE_BOUNDS = 0,
    STATIC_PLATFORMS = 1,
    PLAYER = 2,
    HELPER = 3,
    SNOWFLAKE = 4,
    SNOWBALL = 5,
    SNOWMAN = 6, // has no body: the factory refuses it
    FIREBALL = 7,
};

constexpr uint32_t OBJECT_TYPE_COUNT = 10;

// Live-object limits of the Game lists and the scene.
constexpr uint32_t MAX_SNOWFLAKES = 256;
constexpr uint32_t MAX_SNOWBALLS = 16;
constexpr uint32_t MAX_FIREBALLS = 16;
constexpr uint32_t MAX_SCENE_ENTRIES = 256;
constexpr uint32_t TREE_COUNT = 14;
