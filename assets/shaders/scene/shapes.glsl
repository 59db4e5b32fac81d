// One shape per mesh type, in object space (x right, y up, z towards the
// camera).  Each returns (distance, material): the material's integer part
// picks the surface in lighting.glsl, its fraction varies it.
#ifndef SCENE_SHAPES_GLSL
#define SCENE_SHAPES_GLSL

#include "sdf_library.glsl"
#include "noise.glsl"

vec2 Mesh_Player(vec3 p)
{
    return vec2(fCapsule(p, vec3(0.0, 0.25, 0.0), vec3(0.0, 1.25, 0.0), 0.25), 2.0);
}

vec2 Mesh_Helper(vec3 p) { return vec2(fSphere(p, 0.4), 3.0); }

vec2 Mesh_Snowball(vec3 p)
{
    float hitBall = fSphere(p, 0.2);
    if (hitBall > 0.5)
        return vec2(hitBall, 0.0);
    return vec2(fBlob(p / 0.2) * 0.2, 7.0);
}

// What typeFrac makes of a snowflake: its pattern's sizes, all from texture
// noise.
struct SnowflakePattern {
    float barIter; // 0, 1 or 2 rings of six radial bars
    float barWidth;
    float boxHeight;
    float boxWidth;
    float hexIter; // 0 or 0.5: the centre hexagon turned or not
    float hexRadius;
    bool open; // an open star rather than a plate with the pattern cut out
    float chamferRadius;
};

SnowflakePattern Snowflake_Pattern(float typeFrac)
{
    SnowflakePattern f;
    f.barIter = floor(typeFrac * 3.0);
    f.barWidth = noise(vec3(typeFrac * 30.0 + 12.0)) * 0.1 + 0.05;
    f.boxHeight = noise(vec3(typeFrac * 25.0 + 5.0)) * 0.13 + 0.1;
    f.boxWidth = noise(vec3(typeFrac * 29.0 + 15.0)) * 0.1 + 0.06;
    f.hexIter = floor(noise(vec3(typeFrac * 13.0 + 76.0)) * 2.0) * 0.5;
    f.hexRadius = noise(vec3(typeFrac * 32.0 + 17.0)) * 0.3 + 0.1;
    f.open = typeFrac > 0.4 && noise(vec3(typeFrac * 67.0 - 21.0)) > 0.5;
    f.chamferRadius = noise(vec3(typeFrac * 3.0 + 7.0)) * 0.1 + 0.05;
    return f;
}

// A flat six-fold ice crystal in the x-y plane, of the given pattern.
vec2 Mesh_Snowflake(vec3 p, SnowflakePattern f, float typeFrac)
{
    float hitFlake = fSphere(p, 0.25);
    if (hitFlake > 0.1)
        return vec2(hitFlake, 0.0);
    p /= 0.25;

    float radialBar = POSITIVE_INFINITY;
    if (f.barIter > 0.0) {
        vec3 barPos = p;
        pModPolar(barPos.yx, f.barIter * 6.0);
        barPos -= vec3(0.0, 0.8, 0.0);
        radialBar = fBox(barPos, vec3(f.barWidth, 0.4, 0.3));
    }

    vec3 boxPos = p;
    pR(boxPos.xy, PI / 2.0);
    pModPolar(boxPos.yx, 6.0);
    boxPos -= vec3(0.0, 0.8, 0.0);
    float leafBox = fBox(boxPos, vec3(f.boxHeight, f.boxWidth, 0.3));

    vec3 hexPos = p;
    pR(hexPos.yz, PI / 2.0);
    pR(hexPos.xz, PI * f.hexIter);
    float centerHex = fHexagonCircumcircle(hexPos, vec2(f.hexRadius, 0.2));

    float hexSubtraction = min(centerHex, min(leafBox, radialBar));
    float flake;
    if (f.open) {
        flake = hexSubtraction; // an open star
    } else {
        // A hexagonal plate with the pattern cut out.
        vec3 baseHexPos = p;
        pR(baseHexPos.yz, PI / 2.0);
        float baseHex = fHexagonCircumcircle(baseHexPos, vec2(1.0, 0.1));
        flake = fOpDifferenceChamfer(baseHex, hexSubtraction, f.chamferRadius) * 0.25;
    }
    return vec2(flake * 0.25, 10.0 + typeFrac);
}

// typeFrac picks the pattern.
vec2 Mesh_Snowflake(vec3 p, float typeFrac) { return Mesh_Snowflake(p, Snowflake_Pattern(typeFrac), typeFrac); }

// The game is won at 99 of 100 snow (WIN_PROGRESS), and a won game shows
// the finished snowman.  The sub-type reaches the shader as the fraction of
// 4 + sub-type, which keeps it only to 2^-21 (the win's 0.99 arrives as
// 0.98999977): the comparison allows for that rounding.
#define SNOWMAN_FINISHED 0.99
#define SUB_TYPE_ROUNDING (1.0 / 1048576.0)

// Three snow balls revealed from the bottom up as typeFrac grows; finished
// (eyes and a carrot) from the win on.  The figure stands at z = -7,
// y -9.4..-1.4.
vec2 Mesh_Snowman(vec3 p, float typeFrac)
{
    float s = noise(p * 32.0) * 0.001 + 0.999;
    float bottom = fSphere(p * s - vec3(0.0, -7.4, -7.0), 2.0) / s;
    float mid = fSphere(p * s - vec3(0.0, -4.65, -7.0), 1.5) / s;
    float top = fSphere(p * s - vec3(0.0, -2.5, -7.0), 1.1) / s;
    float snowman = fOpUnionRound(bottom, fOpUnionRound(mid, top, 0.2), 0.3);
    vec2 dist = vec2(snowman, 7.0 + typeFrac);

    if (typeFrac >= SNOWMAN_FINISHED - SUB_TYPE_ROUNDING) {
        vec3 headPos = p - vec3(0.0, -2.5, -7.0);
        vec3 eyePos = headPos - vec3(0.0, 0.3, 0.9);
        pMirror(eyePos.x, 0.0);
        float eyes = fSphere(eyePos - vec3(0.3, 0.0, 0.0), 0.2);
        if (eyes < dist.x)
            dist = vec2(eyes, 5.0);
        vec3 carrotPos = headPos - vec3(0.0, 0.0, 1.1);
        pR(carrotPos.yz, PI / 2.0); // the cone now points towards +z
        float nose = fCone(carrotPos, 0.15, 0.4);
        if (nose < dist.x)
            dist = vec2(nose, 6.0);
    } else {
        float visibleBox = fBoxCheap(p - vec3(0.0, -9.4, -7.0), vec3(2.4, 8.0 * typeFrac, 2.4));
        dist.x = max(snowman, visibleBox);
    }
    return dist;
}

// Six planks, three a side, mirrored about x = 0.
vec2 Mesh_StaticPlatforms(vec3 p)
{
    pReflect(p, vec3(-1.0, 0.0, 0.0), 0.0);
    p -= vec3(-5.0, -6.0, 0.0);
    float yCell = pModInterval1(p.y, 2.0, 0.0, 2.0);
    return vec2(fBox(p, vec3(2.0 - yCell * 0.5, 0.1, 0.1)), 0.0);
}

// The frame around the playfield.
vec2 Mesh_SceneBounds(vec3 p)
{
    float left = fBox(p - vec3(-10.1, 0.0, 0.0), vec3(0.1, 8.0, 0.1));
    float right = fBox(p - vec3(10.1, 0.0, 0.0), vec3(0.1, 8.0, 0.1));
    float top = fBox(p - vec3(0.0, 8.1, 0.0), vec3(10.2, 0.1, 0.1));
    float bottom = fBox(p - vec3(0.0, -8.1, 0.0), vec3(10.2, 0.1, 0.1));
    return vec2(min(min(left, right), min(top, bottom)), 0.0);
}

// The flame depth changes up to 3.3 times as fast as the point moves
// (measured), so the bulging ball's distance is up to 4.3 times too long:
// divided by a little more, the march no longer overshoots into the hollows.
#define FIREBALL_STEEPNESS 4.5

// A ball whose surface bulges by a drifting flame depth; the material
// fraction carries that depth to the fire colours.
vec2 Mesh_Fireball(vec3 p, float typeFrac, float time)
{
    float hitBall = fSphere(p, 0.45);
    if (hitBall > 1.0)
        return vec2(hitBall, 11.0);
    vec3 flow = p * 4.0 + vec3(0.0, -3.0, 0.5) * time * 1.8;
    float depth = clamp(abs(Turbulence(flow, 0.1, 1.5, 0.03) * 0.06), 0.0, 1.0);
    return vec2((hitBall - depth) / FIREBALL_STEEPNESS, 11.0 + depth - 0.0001);
}

// Gentle rolling hills between -1 and 1.
float GroundHeight(vec3 pos) { return cos(pos.x * 0.25 + 0.3) * sin(pos.z * 0.25); }

// Height above the hills; their slope stays below 0.36, so the marcher can
// take it as a distance.
vec2 StaticScene_Ground(vec3 p)
{
    float mtlNoise = noise(p.xzx * 20.0);
    return vec2(p.y - GroundHeight(p), 1.0 + mtlNoise * 0.99);
}

// A fir of three cones on a stump, standing on the hills.
vec2 StaticScene_Tree(vec3 p, float typeFrac)
{
    p.y -= GroundHeight(p);
    float stump = fCylinder(p, 0.5, 1.0);
    float tree1 = fCone(p - vec3(0.0, 0.5, 0.0), 2.0, 3.0);
    float tree2 = fCone(p - vec3(0.0, 2.0, 0.0), 1.5, 2.5);
    float tree3 = fCone(p - vec3(0.0, 3.5, 0.0), 1.0, 1.5);
    float tree = min(tree1, min(tree2, tree3));
    if (stump < tree)
        return vec2(stump, 0.0);
    return vec2(tree, 4.0 + typeFrac);
}

#endif
