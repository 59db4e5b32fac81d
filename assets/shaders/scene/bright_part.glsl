// What of a colour blooms: dark and mid tones hardly, luminance 1 and above
// fully.
#ifndef SCENE_BRIGHT_PART_GLSL
#define SCENE_BRIGHT_PART_GLSL

vec3 BrightPart(vec3 color)
{
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    return color * min(brightness * brightness * brightness, 1.0);
}

#endif
