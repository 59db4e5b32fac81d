// Camera rays, the walk of the four-wide BVH that gathers the entries a ray
// may touch, the scene distance over those entries, the two marchers and the
// normal.  Needs the scene inputs (in_entries, in_bvh, in_camView, ...).
//
// With SCENE_MARCH_EVERY_ENTRY defined the scene distance ignores the gather
// and evaluates every entry: a benchmark-only build that shows what the BVH
// saves.
#ifndef SCENE_BVH_MARCH_GLSL
#define SCENE_BVH_MARCH_GLSL

#include "shapes.glsl"

#define MAX_RAY_ENTRIES 8u
#define MAX_NODE_STACK 8u

uint g_rayHitSceneEntries[MAX_RAY_ENTRIES];
uint g_rayHitSceneEntryCount;
float g_timeSec;

// The camera never rolls: in_camView turns camera directions into world ones.
vec3 RayDir()
{
    vec2 pixel = gl_FragCoord.xy - 0.5 * in_resolution;
    float z = in_resolution.y * in_camInvFov;
    return normalize(in_camView * vec3(pixel.x, pixel.y, -z));
}

// Collects, in walk order, the entries whose boxes the ray's line crosses at
// or beyond its origin.  Past 8 entries or 8 waiting nodes the rest is
// dropped; nothing is sorted and no far limit applies.
void BVHRayGatherSceneEntries(vec3 rayDir, vec3 rayOrigin)
{
    g_rayHitSceneEntryCount = 0u;
    if (in_sceneEntryCount == 0u)
        return; // no entries: whatever the node buffer holds is stale
    vec3 invDir = 1.0 / rayDir;

    uint nodeStack[MAX_NODE_STACK];
    uint stackSize = 0u;
    nodeStack[stackSize++] = 0u;
    while (stackSize > 0u) {
        Node node = in_bvh[nodeStack[--stackSize]];

        vec4 tEnter = (node.childMinX - rayOrigin.x) * invDir.x;
        vec4 tExit = (node.childMaxX - rayOrigin.x) * invDir.x;
        vec4 tMin = max(min(tEnter, tExit), vec4(0.0));
        vec4 tMax = max(tEnter, tExit);

        tEnter = (node.childMinY - rayOrigin.y) * invDir.y;
        tExit = (node.childMaxY - rayOrigin.y) * invDir.y;
        tMin = max(tMin, min(tEnter, tExit));
        tMax = min(tMax, max(tEnter, tExit));

        tEnter = (node.childMinZ - rayOrigin.z) * invDir.z;
        tExit = (node.childMaxZ - rayOrigin.z) * invDir.z;
        tMin = max(tMin, min(tEnter, tExit));
        tMax = min(tMax, max(tEnter, tExit));

        bvec4 intersectsChild = greaterThanEqual(tMax, tMin);
        for (uint childIndex = 0u; childIndex < 4u; ++childIndex) {
            uint childOffset = node.childOffsets[childIndex];
            if (childOffset == 0u || !intersectsChild[childIndex])
                continue;
            if ((childOffset & 0x80000000u) != 0u) {
                if (g_rayHitSceneEntryCount < MAX_RAY_ENTRIES)
                    g_rayHitSceneEntries[g_rayHitSceneEntryCount++] = childOffset & 0x7FFFFFFFu;
            } else if (stackSize < MAX_NODE_STACK) {
                nodeStack[stackSize++] = childOffset;
            }
        }
    }
}

vec2 SceneEntryShape(uint type, vec3 objPos, float typeFrac)
{
    switch (type) {
    case 0u: return Mesh_Player(objPos);
    case 1u: return Mesh_Helper(objPos);
    case 2u: return Mesh_Snowflake(objPos, typeFrac);
    case 3u: return Mesh_Snowball(objPos);
    case 4u: return Mesh_Snowman(objPos, typeFrac);
    case 5u: return Mesh_StaticPlatforms(objPos);
    case 6u: return Mesh_SceneBounds(objPos);
    case 7u: return Mesh_Fireball(objPos, typeFrac, g_timeSec);
    case 8u: return StaticScene_Ground(objPos);
    case 9u: return StaticScene_Tree(objPos, typeFrac);
    default: return vec2(uintBitsToFloat(0x7F800000u), 0.0);
    }
}

// (distance, material) over the gathered entries; on a tie the earlier entry
// stays.  Entries hold no scale, so object-space distances are world ones.
vec2 RayMarch_SceneFunc(vec3 pos)
{
    vec2 dist = vec2(uintBitsToFloat(0x7F800000u), 0.0);
#ifdef SCENE_MARCH_EVERY_ENTRY
    uint count = in_sceneEntryCount;
#else
    uint count = g_rayHitSceneEntryCount;
#endif
    for (uint i = 0u; i < count; ++i) {
#ifdef SCENE_MARCH_EVERY_ENTRY
        mat4 invTransform = in_entries[i];
#else
        mat4 invTransform = in_entries[g_rayHitSceneEntries[i]];
#endif
        // The last matrix element carries the type value: mesh type + sub-type.
        float typeVal = invTransform[3].w;
        float typeFrac = fract(typeVal);
        uint type = uint(typeVal);
        invTransform[3].w = 1.0;
        vec3 objPos = (invTransform * vec4(pos, 1.0)).xyz;
        vec2 shape = SceneEntryShape(type, objPos, typeFrac);
        if (shape.x < dist.x)
            dist = shape;
    }
    return dist;
}

// Over-relaxed sphere tracing (Keinert et al.): steps of 1.4 times the
// distance, back to plain steps for good once a step overshoots.
vec2 RayMarch(vec3 rayDir, vec3 rayOrigin, float farPlane, float pixelRadius)
{
    float originDist = RayMarch_SceneFunc(rayOrigin).x;
    float sceneFuncSign = sgn(originDist); // marching from inside flips the sign
    float stepMult = 1.4;
    float t = originDist;
    float material = 0.0;
    float prevRadius = abs(originDist);
    float stepLength = 0.0;
    for (int stepIndex = 0; stepIndex < 96; ++stepIndex) {
        vec2 sceneRet = RayMarch_SceneFunc(rayOrigin + rayDir * t);
        float signedRadius = sceneFuncSign * sceneRet.x;
        float radius = abs(signedRadius);
        bool overstep = stepMult > 1.0 && radius + prevRadius < stepLength;
        if (overstep) {
            stepLength -= stepMult * stepLength;
            stepMult = 1.0;
        } else {
            float sphereError = radius / t;
            material = sceneRet.y;
            if (sphereError < pixelRadius || t >= farPlane)
                break;
            stepLength = signedRadius * stepMult;
        }
        prevRadius = radius;
        t += stepLength;
    }
    return vec2(t, material);
}

vec2 RayMarch(vec3 rayDir, vec3 rayOrigin, float farPlane)
{
    return RayMarch(rayDir, rayOrigin, farPlane, 0.0001);
}

// The same march towards the light, tracking how narrowly the ray passes
// the scene: 0 blocked, 1 in full light, soft in between.
float RayMarch_Shadow(vec3 rayDir, vec3 rayOrigin, float hardness, float farPlane, float pixelRadius)
{
    float originDist = RayMarch_SceneFunc(rayOrigin).x;
    float sceneFuncSign = sgn(originDist);
    float stepMult = 1.4;
    float t = originDist;
    float prevRadius = abs(originDist);
    float stepLength = 0.0;
    float hit = 1.0;
    for (int stepIndex = 0; stepIndex < 96; ++stepIndex) {
        float sceneDist = RayMarch_SceneFunc(rayOrigin + rayDir * t).x;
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

float RayMarch_Shadow(vec3 rayDir, vec3 rayOrigin, float hardness, float farPlane)
{
    return RayMarch_Shadow(rayDir, rayOrigin, hardness, farPlane, 0.01);
}

vec3 ComputeNormal(vec3 pos)
{
    const vec2 e = vec2(0.0001, 0.0);
    return normalize(vec3(RayMarch_SceneFunc(pos + e.xyy).x - RayMarch_SceneFunc(pos - e.xyy).x,
                          RayMarch_SceneFunc(pos + e.yxy).x - RayMarch_SceneFunc(pos - e.yxy).x,
                          RayMarch_SceneFunc(pos + e.yyx).x - RayMarch_SceneFunc(pos - e.yyx).x));
}

#endif
