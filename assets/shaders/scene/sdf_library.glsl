// Signed distance building blocks: primitives, domain operators that change
// their point in place, and combination operators (after hg_sdf).  Every
// constant is the single-precision value the shapes were tuned with.
#ifndef SCENE_SDF_LIBRARY_GLSL
#define SCENE_SDF_LIBRARY_GLSL

#define PI 3.1415927
#define TAU 6.2831855
#define SQRT_HALF 0.70710677
#define SQRT_3 1.7320508
#define INV_PI 0.31830987
#define POSITIVE_INFINITY uintBitsToFloat(0x7F800000u)

// Points on a mirror count as lying on its positive side.
float sgn(float x) { return (x < 0.0) ? -1.0 : 1.0; }

float vmax(vec3 v) { return max(max(v.x, v.y), v.z); }

// ---- primitives: negative inside ----

float fSphere(vec3 p, float r) { return length(p) - r; }

// Exact inside, underestimates near the corners outside.
float fBoxCheap(vec3 p, vec3 b) { return vmax(abs(p) - b); }

float fBox(vec3 p, vec3 b)
{
    vec3 d = abs(p) - b;
    return length(max(d, vec3(0.0))) + vmax(min(d, vec3(0.0)));
}

// A lumpy ball of radius about 1.5 with twelve bumps.
float fBlob(vec3 p)
{
    p = abs(p);
    if (p.x < max(p.y, p.z)) p = p.yzx;
    if (p.x < max(p.y, p.z)) p = p.yzx;
    float b = max(max(max(dot(p, vec3(0.57735026)),
                          dot(p.xz, vec2(0.93417233, 0.3568221))),
                      dot(p.yx, vec2(0.5257311, 0.8506508))),
                  dot(p.xz, vec2(0.5257311, 0.8506508)));
    float l = length(p);
    return l - 1.5 - 0.15 * cos(min(sqrt(1.01 - b / l) * 12.566371, PI));
}

// Axis along y; `height` is the half-height.
float fCylinder(vec3 p, float r, float height)
{
    return max(length(p.xz) - r, abs(p.y) - height);
}

float fLineSegment(vec3 p, vec3 a, vec3 b)
{
    vec3 ab = b - a;
    float t = clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
    return length(ab * t + a - p);
}

float fCapsule(vec3 p, vec3 a, vec3 b, float r) { return fLineSegment(p, a, b) - r; }

// Hexagonal prism around y: circumradius h.x, half-height h.y.
float fHexagonCircumcircle(vec3 p, vec2 h)
{
    vec3 q = abs(p);
    return max(q.y - h.y, max(q.x * SQRT_3 * 0.5 + q.z * 0.5, q.z) - h.x);
}

// Base disc of `radius` at y = 0, tip at y = `height`.
float fCone(vec3 p, float radius, float height)
{
    vec2 q = vec2(length(p.xz), p.y);
    vec2 tip = q - vec2(0.0, height);
    vec2 mantleDir = normalize(vec2(height, radius));
    float mantle = dot(tip, mantleDir);
    float d = max(mantle, -q.y);
    float projected = dot(tip, vec2(mantleDir.y, -mantleDir.x));
    if (q.y > height && projected < 0.0)
        d = max(d, length(tip));
    if (q.x > radius && projected > length(vec2(height, radius)))
        d = max(d, length(q - vec2(radius, 0.0)));
    return d;
}

// ---- domain operators ----

void pR(inout vec2 p, float a) { p = cos(a) * p + sin(a) * vec2(p.y, -p.x); }

// Cells of `size` limited to start..stop; the end cells extend outwards.
float pModInterval1(inout float p, float size, float start, float stop)
{
    float halfsize = size * 0.5;
    float c = floor((p + halfsize) / size);
    p = mod(p + halfsize, size) - halfsize;
    if (c > stop) {
        p += size * (c - stop);
        c = stop;
    }
    if (c < start) {
        p += size * (c - start);
        c = start;
    }
    return c;
}

// Folds the plane into equal sectors; sector 0 is centred on +x.
float pModPolar(inout vec2 p, float repetitions)
{
    float angle = TAU / repetitions;
    float a = atan(p.y, p.x) + angle / 2.0;
    float r = length(p);
    float c = floor(a / angle);
    a = mod(a, angle) - angle / 2.0;
    p = vec2(cos(a), sin(a)) * r;
    if (abs(c) >= repetitions / 2.0) c = abs(c);
    return c;
}

float pMirror(inout float p, float dist)
{
    float s = sgn(p);
    p = abs(p) - dist;
    return s;
}

// Reflects the half-space behind the plane onto its front.
float pReflect(inout vec3 p, vec3 planeNormal, float offset)
{
    float t = dot(p, planeNormal) + offset;
    if (t < 0.0) p = p - (2.0 * t) * planeNormal;
    return sgn(t);
}

// ---- combination operators ----

float fOpUnionRound(float a, float b, float r)
{
    vec2 u = max(vec2(r - a, r - b), vec2(0.0));
    return max(r, min(a, b)) - length(u);
}

float fOpIntersectionChamfer(float a, float b, float r)
{
    return max(max(a, b), (a + r + b) * SQRT_HALF);
}

float fOpDifferenceChamfer(float a, float b, float r) { return fOpIntersectionChamfer(a, -b, r); }

#endif
