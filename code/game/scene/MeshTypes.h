// The renderer's mesh types: what the scene shader switches on.  Read by the
// C++ code and by the shaders alike (the shader build adds this folder to
// its include path), so it holds only preprocessor lines and comments.
#ifndef BRIMBLEFROST_MESH_TYPES_H
#define BRIMBLEFROST_MESH_TYPES_H

#define MESH_PLAYER 0u
#define MESH_HELPER 1u
#define MESH_SNOWFLAKE 2u
#define MESH_SNOWBALL 3u
#define MESH_SNOWMAN 4u
#define MESH_STATIC_PLATFORMS 5u
#define MESH_SCENE_BOUNDS 6u
#define MESH_FIREBALL 7u
#define MESH_GROUND 8u
#define MESH_TREE 9u
#define MESH_TYPE_COUNT 10u

#endif
