#version 450
// Placeholder scene pass: honours the whole interface, draws the sky only.
layout(location = 0) uniform vec3 in_camPos;
layout(location = 1) uniform vec3 in_camTarget;
layout(location = 2) uniform float in_camInvFov;
layout(location = 3) uniform mat3 in_camView;
layout(location = 6) uniform vec2 in_resolution;
layout(location = 7) uniform uint in_frameCount;
layout(location = 8) uniform uint in_sceneEntryCount;
layout(binding = 0) uniform sampler2D in_noiseTex;

layout(std430, binding = 0) readonly buffer SceneEntryBuffer { mat4 in_entries[]; };
struct Node {
    uvec4 childOffsets;
    vec4 childMinX;
    vec4 childMinY;
    vec4 childMinZ;
    vec4 childMaxX;
    vec4 childMaxY;
    vec4 childMaxZ;
};
layout(std430, binding = 1) readonly buffer SceneBVHBuffer { Node in_bvh[]; };

layout(location = 0) out vec4 out_color;
layout(location = 1) out vec4 out_brightColor;

void main()
{
    vec2 texel = gl_FragCoord.xy / in_resolution;
    vec3 color = vec3(0.4, 0.8, 1.0) * (1.0 - texel.y) * 0.25;
    out_color = vec4(color, 1.0);
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    out_brightColor = vec4(color * min(brightness * brightness * brightness, 1.0), 0.0);
}
