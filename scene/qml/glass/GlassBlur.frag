#version 440
// The glass's blur of a patch of the playing video, as the still glass
// backdrops are blurred on the processor: three box passes of half-width
// `reach` working texels, here summed at once as their joint weights.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // One working texel, as a fraction of the patch.
    vec2 texel;
    // The boxes' half-width in working texels: 1 or 2.
    float reach;
};
layout(binding = 1) uniform sampler2D video;

// How many ways three steps of -reach..reach add up to k.
float weight(int k, int h)
{
    float ways = 0.0;
    for (int c = -2; c <= 2; ++c) {
        if (abs(c) > h)
            continue;
        ways += max(0.0, float(2 * h + 1 - abs(k - c)));
    }
    return ways;
}

void main()
{
    int h = int(reach + 0.5);
    float w[13];
    float total = 0.0;
    for (int k = -6; k <= 6; ++k) {
        w[k + 6] = abs(k) > 3 * h ? 0.0 : weight(k, h);
        total += w[k + 6];
    }
    vec4 sum = vec4(0.0);
    for (int j = -6; j <= 6; ++j) {
        if (w[j + 6] == 0.0)
            continue;
        for (int i = -6; i <= 6; ++i) {
            if (w[i + 6] == 0.0)
                continue;
            sum += w[i + 6] * w[j + 6] * texture(video, qt_TexCoord0 + vec2(float(i), float(j)) * texel);
        }
    }
    fragColor = sum / (total * total) * qt_Opacity;
}
