// Camera rays, the gather of the entries a ray may touch (from what the
// four-wide BVH's walk found for the ray's cell), the scene distance over
// those entries, and the two marchers (the camera's also finds the hit's
// normal).  Needs the scene inputs (in_entries, in_rayCells, in_camView, ...).
//
// With SCENE_MARCH_EVERY_ENTRY defined the scene distance ignores the gather
// and evaluates every entry: a benchmark-only build that shows what the BVH
// saves.  With SCENE_MARCH_STEP_COUNT defined the camera march counts its
// steps for scene.frag to show instead of the picture (a test-only build).
#ifndef SCENE_BVH_MARCH_GLSL
#define SCENE_BVH_MARCH_GLSL

#include "shapes.glsl"

#define MAX_RAY_ENTRIES 8u

// The gathered entries' indices, a byte per slot (entries number at most
// 256): shifts and masks on two words instead of an array, which
// the software renderer would keep in memory and index lane by lane.
uvec2 g_rayHitSceneEntries;
uint g_rayHitSceneEntryCount;
float g_timeSec;
#ifdef SCENE_MARCH_STEP_COUNT
int g_marchSteps;
#endif

// Which of the gathered slots (one bit each) hold the static shapes,
// the cheap moving ones (the player, the helper, snowballs), snowflakes,
// fireballs and snowmen.  The software renderer runs every line of a loop
// body for all the pixels of a block, whatever the branches say, so the
// scene distance gives each group a loop of its own: a ray without a group
// pays for one masked pass, not one per gathered entry, and no loop passes
// over another group's entries.  Bits rather than lists of slots keep the
// gather free of stores to arrays.
uint g_rayHitStaticSlots;
uint g_rayHitCommonSlots;
uint g_rayHitFlakeSlots;
uint g_rayHitFireSlots;
uint g_rayHitSnowmanSlots;
// The slots of every entry that can change from frame to frame: everything
// but the ground, the trees, the platforms and the frame.  A ray that
// gathered none sees the same scene in every frame.
uint g_rayHitMovingSlots;
// Where the ray leaves the last gathered box of each group of moving shapes
// (cheap ones, snowflakes, fireballs, snowmen); 0 if it gathered none.  No
// surface of the group lies beyond.
vec4 g_rayMovingExits;
// Where it enters the first of them (not before its origin); infinite if
// it gathered none.  No surface of the group lies before.
vec4 g_rayMovingEntries;

// MESH_PLAYER, MESH_SNOWFLAKE, ...: the numbers the C++ side writes.
#include "MeshTypes.h"

bool IsStaticMesh(uint type)
{
    return type == MESH_STATIC_PLATFORMS || type == MESH_SCENE_BOUNDS || type == MESH_GROUND || type == MESH_TREE;
}

// Pixel centres around the window centre, at a focal distance of the window
// height over tan(fov / 2).  in_camView's columns are the camera's side, up
// and back axes; its back axis is minus camDir, the direction to the target.
vec3 RayDir(vec3 camDir)
{
    vec2 pixel = gl_FragCoord.xy - 0.5 * in_resolution;
    float z = in_resolution.y * in_camInvFov;
    return normalize(in_camView[0] * pixel.x + in_camView[1] * pixel.y + camDir * z);
}

// The index of the entry gathered in `slot`.
uint RayHitSceneEntry(uint slot)
{
    return ((slot < 4u ? g_rayHitSceneEntries.x : g_rayHitSceneEntries.y) >> ((slot & 3u) * 8u)) & 0xFFu;
}

// A gather that found nothing.
void BVHRayForgetSceneEntries()
{
    g_rayHitSceneEntryCount = 0u;
    g_rayHitSceneEntries = uvec2(0u);
    g_rayHitStaticSlots = 0u;
    g_rayHitCommonSlots = 0u;
    g_rayHitFlakeSlots = 0u;
    g_rayHitFireSlots = 0u;
    g_rayHitSnowmanSlots = 0u;
    g_rayHitMovingSlots = 0u;
    g_rayMovingExits = vec4(0.0);
    g_rayMovingEntries = vec4(POSITIVE_INFINITY);
}

// The lists of RayCells.h: a range word gives the first word of a list and
// its length.
#define RAY_CELL_RANGES 16u
#define RAY_RANGE_LENGTH_UNIT 4194304u
#define RAY_SCREEN_GRID 0u
#define RAY_LIGHT_GRID 6u

// The range of the cell of a grid (RAY_SCREEN_GRID, RAY_LIGHT_GRID) that
// holds `at`, the grid's ranges starting at word `firstRange`.
uint RayCellRange(uint grid, vec2 at, uint firstRange)
{
    vec2 origin = uintBitsToFloat(uvec2(in_rayCells[grid], in_rayCells[grid + 1u]));
    vec2 cellsPerUnit = uintBitsToFloat(uvec2(in_rayCells[grid + 2u], in_rayCells[grid + 3u]));
    uvec2 cells = uvec2(in_rayCells[grid + 4u], in_rayCells[grid + 5u]);
    uvec2 cell = uvec2(clamp(floor((at - origin) * cellsPerUnit), vec2(0.0), vec2(cells - 1u)));
    return in_rayCells[firstRange + cell.y * cells.x + cell.x];
}

// The list of this pixel's camera ray: its screen cell's.
uint CameraRayList()
{
    vec2 at = (gl_FragCoord.xy - 0.5 * in_resolution) / (in_resolution.y * in_camInvFov);
    return RayCellRange(RAY_SCREEN_GRID, at, RAY_CELL_RANGES);
}

// The list of a shadow ray towards the light along `lightDir`: its light
// cell's, where the light's ray down to the hit falls; every entry for a
// light that is not above the hit.
uint ShadowRayList(vec3 lightDir)
{
    uint lightRanges = RAY_CELL_RANGES + in_rayCells[RAY_SCREEN_GRID + 4u] * in_rayCells[RAY_SCREEN_GRID + 5u];
    if (!(lightDir.y > 0.0))
        return in_rayCells[lightRanges + in_rayCells[RAY_LIGHT_GRID + 4u] * in_rayCells[RAY_LIGHT_GRID + 5u]];
    return RayCellRange(RAY_LIGHT_GRID, -lightDir.xz / lightDir.y, lightRanges);
}

// Collects, in the BVH's walk order, the entries of list `list` (a range
// word) whose boxes the ray's line crosses at or beyond its origin: for a
// ray of the list's cell, what walking the BVH itself would gather.  Past 8
// entries the rest is dropped; nothing is sorted and no far limit applies.
void RayGatherSceneEntries(vec3 rayDir, vec3 rayOrigin, uint list)
{
    BVHRayForgetSceneEntries();
    if (in_sceneEntryCount == 0u)
        return; // no entries: whatever the buffers hold is stale
    vec3 invDir = 1.0 / rayDir;
    uint first = list % RAY_RANGE_LENGTH_UNIT;
    uint end = first + list / RAY_RANGE_LENGTH_UNIT;
    for (uint i = first; i < end && g_rayHitSceneEntryCount < MAX_RAY_ENTRIES; ++i) {
        uint entryIndex = in_rayCells[i];
        vec4 lo = in_rayBoxes[2u * entryIndex];
        vec4 hi = in_rayBoxes[2u * entryIndex + 1u];
        vec3 tEnter = (lo.xyz - rayOrigin) * invDir;
        vec3 tExit = (hi.xyz - rayOrigin) * invDir;
        float tMin = max(min(tEnter.x, tExit.x), 0.0);
        float tMax = max(tEnter.x, tExit.x);
        tMin = max(tMin, min(tEnter.y, tExit.y));
        tMax = min(tMax, max(tEnter.y, tExit.y));
        tMin = max(tMin, min(tEnter.z, tExit.z));
        tMax = min(tMax, max(tEnter.z, tExit.z));
        if (!(tMax >= tMin))
            continue;
        // The groups: 0 static, then cheap ones, snowflakes, fireballs, snowmen.
        uint group = uint(lo.w);
        bvec4 moving = equal(uvec4(group), uvec4(1u, 2u, 3u, 4u));
        uint slot = 1u << g_rayHitSceneEntryCount;
        g_rayHitStaticSlots |= group == 0u ? slot : 0u;
        g_rayHitCommonSlots |= moving.x ? slot : 0u;
        g_rayHitFlakeSlots |= moving.y ? slot : 0u;
        g_rayHitFireSlots |= moving.z ? slot : 0u;
        g_rayHitSnowmanSlots |= moving.w ? slot : 0u;
        g_rayMovingExits = max(g_rayMovingExits, vec4(moving) * tMax);
        g_rayMovingEntries = min(g_rayMovingEntries, mix(vec4(POSITIVE_INFINITY), vec4(tMin), moving));
        uint shift = (g_rayHitSceneEntryCount & 3u) * 8u;
        if (g_rayHitSceneEntryCount < 4u)
            g_rayHitSceneEntries.x |= entryIndex << shift;
        else
            g_rayHitSceneEntries.y |= entryIndex << shift;
        ++g_rayHitSceneEntryCount;
    }
    g_rayHitMovingSlots = g_rayHitCommonSlots | g_rayHitFlakeSlots | g_rayHitFireSlots | g_rayHitSnowmanSlots;
}

// Whether moving entries may have crowded static ones out of the gather (it
// is full and holds some): the static entries it holds then need not be all
// that the ray passes.
bool MovingEntriesMayCrowdStaticOnes()
{
    return g_rayHitSceneEntryCount >= MAX_RAY_ENTRIES && g_rayHitMovingSlots != 0u;
}

// An entry's object-space position, mesh type and sub-type.  The last
// matrix element carries the type value: mesh type + sub-type.
vec3 SceneEntryPos(uint entryIndex, vec3 pos, out uint type, out float typeFrac)
{
    mat4 invTransform = in_entries[entryIndex];
    float typeVal = invTransform[3].w;
    typeFrac = fract(typeVal);
    type = uint(typeVal);
    invTransform[3].w = 1.0;
    return (invTransform * vec4(pos, 1.0)).xyz;
}

// The static shapes: the ground, the trees, the platforms and the frame.
vec2 SceneEntryStaticShape(uint type, vec3 objPos, float typeFrac)
{
    switch (type) {
    case MESH_STATIC_PLATFORMS: return Mesh_StaticPlatforms(objPos);
    case MESH_SCENE_BOUNDS: return Mesh_SceneBounds(objPos);
    case MESH_GROUND: return StaticScene_Ground(objPos);
    case MESH_TREE: return StaticScene_Tree(objPos, typeFrac);
    default: return vec2(POSITIVE_INFINITY, 0.0);
    }
}

// The cheap moving shapes.
vec2 SceneEntryCommonShape(uint type, vec3 objPos)
{
    switch (type) {
    case MESH_PLAYER: return Mesh_Player(objPos);
    case MESH_HELPER: return Mesh_Helper(objPos);
    case MESH_SNOWBALL: return Mesh_Snowball(objPos);
    default: return vec2(POSITIVE_INFINITY, 0.0);
    }
}

// What a scene distance takes in: the static shapes and the groups of
// moving ones, in any mix.  Marchers pass these as constants, so the driver
// drops the loops a march does not need.
#define SCENE_STATIC 1
#define SCENE_COMMON 2 // the player, the helper, snowballs
#define SCENE_FLAKES 4
#define SCENE_FIRE 8
#define SCENE_SNOWMEN 16
#define SCENE_MOVING 30
#define SCENE_ALL 31
// One snowflake on its own: the one UseFlake (flake_march.glsl) chose.
#define SCENE_ONE_FLAKE 32

// Where the ray leaves the last gathered box of one moving group
// (SCENE_COMMON to SCENE_SNOWMEN, in the order of g_rayMovingExits), and
// where it enters the first.
float MovingGroupExit(int group) { return g_rayMovingExits[findLSB(group) - 1]; }
float MovingGroupEntry(int group) { return g_rayMovingEntries[findLSB(group) - 1]; }

#ifdef SCENE_FLAKE_PATTERN_TABLE
// The pattern the flake-pattern pass worked out for this frame
// (flake_patterns.frag); the includer declares in_flakePatterns.
SnowflakePattern StoredSnowflakePattern(uint entryIndex)
{
    vec4 a = texelFetch(in_flakePatterns, ivec2(entryIndex, 0), 0);
    vec4 b = texelFetch(in_flakePatterns, ivec2(entryIndex, 1), 0);
    return SnowflakePattern(a.x, a.y, a.z, a.w, b.x, b.y, b.z > 0.5, b.w);
}
#else
SnowflakePattern StoredSnowflakePattern(uint entryIndex)
{
    return Snowflake_Pattern(fract(in_entries[entryIndex][3].w));
}
#endif

// The flake that SCENE_ONE_FLAKE evaluates: its world-to-object matrix,
// pattern and sub-type.
mat4 g_flakeToObject;
SnowflakePattern g_flakePattern;
float g_flakeTypeFrac;

vec2 OneFlake(vec3 pos) { return Mesh_Snowflake((g_flakeToObject * vec4(pos, 1.0)).xyz, g_flakePattern, g_flakeTypeFrac); }

#ifdef SCENE_MARCH_EVERY_ENTRY

// Every entry in buffer order, each with its own shape.
vec2 RayMarch_SceneFunc(vec3 pos, int which)
{
    vec2 dist = vec2(POSITIVE_INFINITY, 0.0);
    for (uint i = 0u; i < in_sceneEntryCount; ++i) {
        uint type;
        float typeFrac;
        vec3 objPos = SceneEntryPos(i, pos, type, typeFrac);
        vec2 shape = SceneEntryStaticShape(type, objPos, typeFrac);
        if (!IsStaticMesh(type))
            shape = SceneEntryCommonShape(type, objPos);
        if (type == MESH_SNOWFLAKE)
            shape = Mesh_Snowflake(objPos, typeFrac);
        else if (type == MESH_FIREBALL)
            shape = Mesh_Fireball(objPos, typeFrac, g_timeSec);
        else if (type == MESH_SNOWMAN)
            shape = Mesh_Snowman(objPos, typeFrac);
        if (shape.x < dist.x)
            dist = shape;
    }
    if ((which & SCENE_ONE_FLAKE) != 0)
        dist = OneFlake(pos);
    return dist;
}

#else

// Keeps the shape of `slot` if it is nearer, or as near and gathered earlier.
void KeepNearest(vec2 shape, uint slot, inout vec2 dist, inout uint distSlot)
{
    if (shape.x < dist.x || (shape.x == dist.x && slot < distSlot)) {
        dist = shape;
        distSlot = slot;
    }
}

// Keeps the nearest `shape` (an expression of entry, objPos and typeFrac)
// over the gathered slots in `slotBits`, lowest slot first.
#define KEEP_NEAREST_OVER(slotBits, shape)                                  \
    for (uint slots = (slotBits); slots != 0u; slots &= slots - 1u) {       \
        uint slot = uint(findLSB(slots));                                   \
        uint entry = RayHitSceneEntry(slot);                                \
        vec3 objPos = SceneEntryPos(entry, pos, type, typeFrac);            \
        KeepNearest(shape, slot, dist, distSlot);                           \
    }

// (distance, material) over the gathered entries, as if they were taken in
// gathering order with strictly smaller distances replacing: on a tie the
// earlier slot stays.  Entries hold no scale, so object-space distances are
// world ones.  `which` says which shapes count (SCENE_STATIC, ...).
vec2 RayMarch_SceneFunc(vec3 pos, int which)
{
    vec2 dist = vec2(POSITIVE_INFINITY, 0.0);
    uint distSlot = MAX_RAY_ENTRIES;
    uint type;
    float typeFrac;
    if ((which & SCENE_STATIC) != 0)
        KEEP_NEAREST_OVER(g_rayHitStaticSlots, SceneEntryStaticShape(type, objPos, typeFrac))
    if ((which & SCENE_COMMON) != 0)
        KEEP_NEAREST_OVER(g_rayHitCommonSlots, SceneEntryCommonShape(type, objPos))
    if ((which & SCENE_FLAKES) != 0)
        KEEP_NEAREST_OVER(g_rayHitFlakeSlots, Mesh_Snowflake(objPos, StoredSnowflakePattern(entry), typeFrac))
    if ((which & SCENE_FIRE) != 0)
        KEEP_NEAREST_OVER(g_rayHitFireSlots, Mesh_Fireball(objPos, typeFrac, g_timeSec))
    if ((which & SCENE_SNOWMEN) != 0)
        KEEP_NEAREST_OVER(g_rayHitSnowmanSlots, Mesh_Snowman(objPos, typeFrac))
    if ((which & SCENE_ONE_FLAKE) != 0)
        dist = OneFlake(pos);
    return dist;
}

#endif

// Over-relaxed sphere tracing (Keinert et al.): steps of 1.4 times the
// distance, back to plain steps for good once a step overshoots.  Returns
// (t, material); a t below farPlane is a hit, whose normal (central
// differences 0.0001 either side) comes out in `normal`.  The march starts
// at tStart (0: the origin), where nothing of `which` lies before; t and
// the hit test still count from the origin.
//
// One loop does it all, one scene evaluation per pass: pass -1 measures the
// distance at the origin itself (t is 0 there), which sets the sign and the
// first t; then up to 96 march steps; then, on a hit, the normal's six
// samples.  The software renderer runs a loop body at least once but code
// outside loops always, and pays for every scene evaluation in the shader's
// text whether a pixel needs it or not: so one evaluation in one loop costs a
// pixel that marches nothing one masked pass, and costs the others no more
// passes than they need.
vec2 RayMarch(vec3 rayDir, vec3 rayOrigin, float tStart, float farPlane, float pixelRadius, int which,
              out vec3 normal)
{
    float sceneFuncSign = 1.0; // marching from inside flips the sign
    // One flake's march is short, and plain steps find the thin edges of its
    // band that relaxed ones could step over.
    float stepMult = which == SCENE_ONE_FLAKE ? 1.0 : 1.4;
    float t = tStart;
    float prevRadius = 0.0;
    float stepLength = 0.0;
    // The material is the one at the last position that was not an
    // overstep (the first step never is).
    float material = 0.0;
    int stepIndex = -1;
    int normalSample = -1; // the normal's sample, from 0 once the march is over
    vec3 hitPos = vec3(0.0);
    vec3 gradient = vec3(0.0);
    for (int pass = 0; pass < 97 + 6; ++pass) {
        int axis = normalSample >> 1;
        vec3 offset = vec3(0.0);
        if (normalSample >= 0)
            offset[axis] = (normalSample & 1) == 0 ? 0.0001 : -0.0001;
        vec2 scene = RayMarch_SceneFunc(normalSample < 0 ? rayOrigin + rayDir * t : hitPos + offset, which);
        if (normalSample >= 0) {
            gradient[axis] += (normalSample & 1) == 0 ? scene.x : -scene.x;
            if (++normalSample == 6)
                break;
            continue;
        }
        float sceneDist = scene.x;
        if (stepIndex < 0) {
            sceneFuncSign = sgn(sceneDist);
            t += sceneDist;
            prevRadius = abs(sceneDist);
            stepIndex = 0;
            continue;
        }
#ifdef SCENE_MARCH_STEP_COUNT
        g_marchSteps = stepIndex + 1;
#endif
        float signedRadius = sceneFuncSign * sceneDist;
        float radius = abs(signedRadius);
        bool overstep = stepMult > 1.0 && radius + prevRadius < stepLength;
        bool done = false;
        if (overstep) {
            stepLength -= stepMult * stepLength;
            stepMult = 1.0;
        } else {
            float sphereError = radius / t;
            material = scene.y;
            done = sphereError < pixelRadius || t >= farPlane;
            if (!done)
                stepLength = signedRadius * stepMult;
        }
        if (!done) {
            prevRadius = radius;
            t += stepLength;
            done = ++stepIndex == 96;
        }
        if (done) {
            if (t >= farPlane)
                break;
            hitPos = rayOrigin + rayDir * t;
            normalSample = 0;
        }
    }
    normal = normalize(gradient);
    return vec2(t, material);
}

vec2 RayMarch(vec3 rayDir, vec3 rayOrigin, float farPlane, float pixelRadius, int which, out vec3 normal)
{
    return RayMarch(rayDir, rayOrigin, 0.0, farPlane, pixelRadius, which, normal);
}

// The same march towards the light, tracking how narrowly the ray passes
// the shapes of `which`: 0 blocked, 1 in full light, soft in between.  It
// starts at tStart and ends at farPlane, as above.
float RayMarch_Shadow(vec3 rayDir, vec3 rayOrigin, float hardness, float tStart, float farPlane, float pixelRadius,
                      int which)
{
    float sceneFuncSign = 1.0;
    float stepMult = 1.4;
    float t = tStart;
    float prevRadius = 0.0;
    float stepLength = 0.0;
    float hit = 1.0;
    for (int stepIndex = -1; stepIndex < 96; ++stepIndex) { // pass -1: the start, as above
        float sceneDist = RayMarch_SceneFunc(rayOrigin + rayDir * t, which).x;
        if (stepIndex < 0) {
            sceneFuncSign = sgn(sceneDist);
            t += sceneDist;
            prevRadius = abs(sceneDist);
            continue;
        }
        float signedRadius = sceneFuncSign * sceneDist;
        float radius = abs(signedRadius);
        bool overstep = stepMult > 1.0 && radius + prevRadius < stepLength;
        if (overstep) {
            stepLength -= stepMult * stepLength;
            stepMult = 1.0;
            t += stepLength;
        } else {
            float sphereError = radius / t;
            if (sphereError < pixelRadius)
                return 0.0;
            stepLength = signedRadius * stepMult;
            t += stepLength;
            hit = min(hit, hardness * sceneDist / t);
            if (t >= farPlane)
                break;
        }
        prevRadius = radius;
    }
    return clamp(hit, 0.0, 1.0);
}

#include "flake_march.glsl"

#endif
