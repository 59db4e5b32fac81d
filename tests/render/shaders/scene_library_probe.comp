#version 450
#extension GL_GOOGLE_include_directive : require
// Evaluates one library function or shape per invocation for the scene
// shader tests: probe i reads (function, a, b) and writes four result values.
layout(local_size_x = 64) in;

layout(binding = 0) uniform sampler2D in_noiseTex;
#include "scene/sdf_library.glsl"
#include "scene/noise.glsl"
#include "scene/shapes.glsl"
#include "scene/flake_span.glsl"

struct Probe {
    vec4 a;
    vec4 b; // b.w selects the function
};
layout(std430, binding = 2) readonly buffer Probes { Probe probes[]; };
layout(std430, binding = 3) writeonly buffer Results { vec4 results[]; };

void main()
{
    uint index = gl_GlobalInvocationID.x;
    if (index >= uint(probes.length()))
        return; // the last group's spare invocations
    Probe probe = probes[index];
    vec3 p = probe.a.xyz;
    vec4 b = probe.b;
    vec4 result = vec4(0.0);
    switch (int(b.w)) {
    case 0: result = vec4(fBox(p, b.xyz), fBoxCheap(p, b.xyz), 0.0, 0.0); break;
    case 1: result = vec4(fCone(p, b.x, b.y), 0.0, 0.0, 0.0); break;
    case 2: {
        float x = p.x;
        float cell = pModInterval1(x, b.x, b.y, b.z);
        result = vec4(cell, x, 0.0, 0.0);
        break;
    }
    case 3: {
        vec2 q = p.xy;
        float sector = pModPolar(q, b.x);
        result = vec4(sector, q, 0.0);
        break;
    }
    case 4: {
        float x = p.x;
        float side = pMirror(x, b.x);
        vec3 q = p;
        float reflected = pReflect(q, vec3(1.0, 0.0, 0.0), 0.0);
        result = vec4(sgn(p.x), side, reflected, q.x);
        break;
    }
    case 5: result = vec4(noise(p), 0.0, 0.0, 0.0); break;
    case 6: { // b = (mesh type, sub-type, time): (distance, material)
        vec2 shape = vec2(POSITIVE_INFINITY, 0.0);
        switch (int(b.x)) {
        case 0: shape = Mesh_Player(p); break;
        case 1: shape = Mesh_Helper(p); break;
        case 2: shape = Mesh_Snowflake(p, b.y); break;
        case 3: shape = Mesh_Snowball(p); break;
        case 4: shape = Mesh_Snowman(p, b.y); break;
        case 5: shape = Mesh_StaticPlatforms(p); break;
        case 6: shape = Mesh_SceneBounds(p); break;
        case 7: shape = Mesh_Fireball(p, b.y, b.z); break;
        case 8: shape = StaticScene_Ground(p); break;
        case 9: shape = StaticScene_Tree(p, b.y); break;
        }
        result = vec4(shape, 0.0, 0.0);
        break;
    }
    case 7: // b.x = sub-type: how far the snowflake's surface reaches from its plane
        result = vec4(FlakeHalfDepth(Snowflake_Pattern(b.x).open), FLAKE_SHELL_RADIUS, FLAKE_DISTANCE_SHORTFALL, 0.0);
        break;
    case 8: { // a.xyz = origin, a.w = half depth, b.xyz = direction: the span within the slab and the shell
        float tIn, tOut;
        bool met = FlakeSlabSpan(p, b.xyz, probe.a.w, FLAKE_SHELL_RADIUS, tIn, tOut);
        result = vec4(tIn, tOut, met ? 1.0 : 0.0, 0.0);
        break;
    }
    }
    results[index] = result;
}
