// Where a ray can meet a snowflake: a flake is a flat crystal in its own
// x-y plane, and its surface (to the marcher's hit test) lies within a thin
// slab around that plane and a ball around its centre.  The bounds below
// follow Mesh_Snowflake (shapes.glsl); scene_shape_bounds_test holds them to
// it.
#ifndef SCENE_FLAKE_SPAN_GLSL
#define SCENE_FLAKE_SPAN_GLSL

#define FLAKE_STAR_HALF_DEPTH 0.075
#define FLAKE_PLATE_HALF_DEPTH 0.025
#define FLAKE_SHELL_RADIUS 0.35
// A plate's distance is a quarter of the true one (shapes.glsl), so a march
// stops up to four times as far from it as the hit test says.
#define FLAKE_DISTANCE_SHORTFALL 4.0

// How far either side of its plane a flake's surface reaches.
float FlakeHalfDepth(bool open) { return open ? FLAKE_STAR_HALF_DEPTH : FLAKE_PLATE_HALF_DEPTH; }

// Where the ray through rayOrigin along the unit rayDir is within halfDepth
// of the flake's plane and `radius` of its centre (origin and direction in
// the flake's own space); false when nowhere.
bool FlakeSlabSpan(vec3 origin, vec3 dir, float halfDepth, float radius, out float tIn, out float tOut)
{
    float b = dot(origin, dir);
    float disc = b * b - (dot(origin, origin) - radius * radius);
    float s = sqrt(max(disc, 0.0));
    // dir.z of 0 gives infinite plane crossings, as the box test takes them.
    float invZ = 1.0 / dir.z;
    float zIn = (-halfDepth - origin.z) * invZ;
    float zOut = (halfDepth - origin.z) * invZ;
    tIn = max(max(-b - s, min(zIn, zOut)), 0.0);
    tOut = min(-b + s, max(zIn, zOut));
    return disc >= 0.0 && tIn < tOut;
}

#endif
