// The close-in blur of the bloom levels finer than the chain's first, taken
// from the scene's bright part at the render size: of each level, the inner
// 3 x 3 texels of its binomial (196/256 of it; the chain's first level
// carries the rest), with four linear lookups.  Level k's texel is 2^k
// window pixels; per axis the two lookups sit 4/7 of one out, each blending
// the outer texel and the middle one 4 to 3: together the weights 4, 6, 4.
//
// Two levels (a render size below half the window's) are blurred as one,
// 1.5 times the finer one's reach out and weighed twice: half the lookups.
// At a quarter of the window's size their reaches are 1/7 and 2/7 of a
// render pixel, and the one blur, 3/14 out, gives every texel within half a
// percent of the pair's total weight of what the pair gives it.
#ifndef BLOOM_NEAR_BLUR_GLSL
#define BLOOM_NEAR_BLUR_GLSL

vec3 NearLevel(sampler2D bright, vec2 texCoord, vec2 reach)
{
    return texture(bright, texCoord + vec2(-reach.x, -reach.y)).rgb
         + texture(bright, texCoord + vec2(reach.x, -reach.y)).rgb
         + texture(bright, texCoord + vec2(-reach.x, reach.y)).rgb
         + texture(bright, texCoord + vec2(reach.x, reach.y)).rgb;
}

// `windowPixel`: one window pixel in render pixels; `resolution`: the render
// size; `levels`: 1 or 2.
vec3 NearBlur(sampler2D bright, vec2 texCoord, vec2 windowPixel, vec2 resolution, float levels)
{
    vec2 reach = windowPixel * (4.0 / 7.0) / resolution * (levels > 1.0 ? 1.5 : 1.0);
    return NearLevel(bright, texCoord, reach) * (levels * (49.0 / 256.0));
}

#endif
