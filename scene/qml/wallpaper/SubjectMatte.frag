#version 440
// The subject of a layered movie's frame: the picture of the top half seen
// through the grey matte of the bottom half, whose red is the opacity.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // Half a row of the frame, as a fraction of its height: samples stay on
    // their own side of the seam between the halves.
    float seam;
};
layout(binding = 1) uniform sampler2D frame;

void main()
{
    vec2 at = qt_TexCoord0;
    vec3 rgb = texture(frame, vec2(at.x, min(at.y * 0.5, 0.5 - seam))).rgb;
    float alpha = texture(frame, vec2(at.x, max(0.5 + at.y * 0.5, 0.5 + seam))).r;
    fragColor = vec4(rgb * alpha, alpha) * qt_Opacity;
}
