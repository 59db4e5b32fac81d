#pragma once
// The renderer's numbering of object kinds, as the C++ side names it; the
// numbers themselves are shared with the shaders (MeshTypes.h).
#include <cstdint>

#include "GpuRecords.h"
#include "MeshTypes.h"

enum class MeshType : uint32_t {
    PLAYER = MESH_PLAYER,
    HELPER = MESH_HELPER,
    SNOWFLAKE = MESH_SNOWFLAKE,
    SNOWBALL = MESH_SNOWBALL,
    SNOWMAN = MESH_SNOWMAN,
    STATIC_PLATFORMS = MESH_STATIC_PLATFORMS,
    SCENE_BOUNDS = MESH_SCENE_BOUNDS,
    FIREBALL = MESH_FIREBALL,
    GROUND = MESH_GROUND,
    TREE = MESH_TREE,
};
constexpr uint32_t MESH_TYPES = MESH_TYPE_COUNT;

// The ground, the trees, the platforms and the frame: they never move, so
// where a ray meets them is the same in every frame.
inline bool isStaticMesh(MeshType type)
{
    return type == MeshType::STATIC_PLATFORMS || type == MeshType::SCENE_BOUNDS || type == MeshType::GROUND ||
           type == MeshType::TREE;
}

// The mesh type of an entry: the whole part of its type value.
inline MeshType meshTypeOf(const SceneEntry& entry) { return static_cast<MeshType>(static_cast<uint32_t>(entry.typeValue())); }
inline bool isStaticEntry(const SceneEntry& entry) { return isStaticMesh(meshTypeOf(entry)); }
