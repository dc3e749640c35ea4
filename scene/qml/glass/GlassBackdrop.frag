#version 440
// The blurred patch under a glass surface, cut to the surface's rounded
// outline with an antialiased edge.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // Where the surface lies in the patch: offset and size, as fractions.
    vec4 window;
    // The surface's size and corner radius in pixels.
    vec2 size;
    float radius;
};
layout(binding = 1) uniform sampler2D blurred;

void main()
{
    vec2 p = abs(qt_TexCoord0 * size - 0.5 * size);
    vec2 q = p - (0.5 * size - vec2(radius));
    float outside = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float coverage = clamp(0.5 - outside, 0.0, 1.0);
    vec4 colour = texture(blurred, window.xy + qt_TexCoord0 * window.zw);
    fragColor = colour * coverage * qt_Opacity;
}
