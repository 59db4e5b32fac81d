#version 450
// One triangle covering the viewport, made from the vertex index alone (no
// seam down a diagonal, whose blocks two triangles would both shade); or,
// with in_tiles set, one point per listed square of screen tiles (16 x 16
// pixels, or a block of them: TileSquares.h), so that a pass can shade only
// the tiles that need it.
layout(location = 100) uniform bool in_tiles;
// The target's size in pixels, for the tiles' places.
layout(location = 101) uniform vec2 in_tileTargetSize;
// The squares' side in pixels.
layout(location = 102) uniform float in_tileSide;
// Each square's lower left pixel: x in the low 16 bits, y in the high ones.
layout(std430, binding = 2) readonly buffer TileList { uint in_tileOrigins[]; };

void main()
{
    if (in_tiles) {
        uint origin = in_tileOrigins[gl_VertexID];
        vec2 centre = vec2(float(origin & 0xFFFFu), float(origin >> 16u)) + in_tileSide * 0.5;
        gl_Position = vec4(centre / in_tileTargetSize * 2.0 - 1.0, 0.0, 1.0);
        gl_PointSize = in_tileSide;
        return;
    }
    // (-1, -1), (3, -1), (-1, 3): the viewport is its lower left quarter.
    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1), 0.0, 1.0);
}
