#version 450
// Two triangles covering the viewport, made from the vertex index alone.
void main()
{
    int vertId = gl_VertexID;
    int x = (vertId % 2) * 2 - 1;
    int y = (vertId / 2) * 2 - 1;
    gl_Position = vec4(float(x), float(y), 0.0, 1.0);
}
