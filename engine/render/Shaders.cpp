// GLSL ES 3.00 sources of the renderer's programs.
#include "engine/render/Shaders.h"

namespace eng::shaders {

// One draw may hold several objects: each vertex names its object's slot in the arrays
// (kMeshSlots of them; the first line is filled in when the program is built).
const char* const kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aSlot;
uniform mat4 uModel[SLOTS];
uniform mat3 uNormalMat[SLOTS];
uniform vec4 uColor[SLOTS];
uniform vec2 uMaterial[SLOTS];  // specular, shininess
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vTint;
flat out vec2 vMaterial;
void main() {
    int s = int(aSlot);
    vec4 w = uModel[s] * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat[s] * aNormal;
    vUv = aUv;
    vColor = aColor;
    vTint = uColor[s];
    vMaterial = uMaterial[s];
    gl_Position = uViewProj * w;
}
)";

const char* const kMeshFs = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vTint;
flat in vec2 vMaterial;  // specular, shininess
uniform int uUseTex;
uniform sampler2D uTex;
uniform int uUnlit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, end distance
out vec4 frag;
void main() {
    vec4 base = vTint * vColor;
    if (uUseTex == 1) base *= texture(uTex, vUv);
    vec3 rgb = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        vec3 v = normalize(uCamPos - vWorld);
        float ndl = dot(n, uToLight);
        float diffuse = max(ndl, 0.0) * 0.85 + max(ndl + 0.35, 0.0) / 1.35 * 0.15;  // a little wrap
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        vec3 h = normalize(uToLight + v);
        float specular = pow(max(dot(n, h), 0.0), vMaterial.y) * vMaterial.x * step(0.0, ndl);
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.18;
        rgb = base.rgb * (ambient + uLightColor * diffuse) + uLightColor * specular + uAmbientSky * rim;
    }
    float dist = length(uCamPos - vWorld);
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 0.6);
    frag = vec4(mix(rgb, uFogColor, fog), base.a);
}
)";

// Shadows need only the position: a small program compiles fast on the software renderer.
const char* const kShadowVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)";

// Fills the flattened shape with one colour, alpha included; how it mixes with the ground is up to
// the blend state at the draw. The precision line is required: GLSL ES gives fragment shaders no
// default precision for floats.
const char* const kShadowFs = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
out vec4 frag;
void main() { frag = uColor; }
)";

// Builds its corners from gl_VertexID, so the draw needs three vertices and no attributes. Ids 0,
// 1 and 2 give p = (0,0), (2,0) and (0,2), which land at (-1,-1), (3,-1) and (-1,3): one triangle
// that covers the whole screen, the excess being clipped. Across the visible part vUv runs from 0
// to 1, with v = 0 at the bottom.
const char* const kSkyVs = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// Sky gradient with a low sun, far hills and two rows of fir trees; painted once per size.
const char* const kSkyFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFar;
uniform vec3 uNear;
uniform float uAspect;  // of the reference field: width over height
uniform float uSpan;    // the screen's height over the field's
out vec4 frag;
float hash(float x) { return fract(sin(x * 127.1) * 43758.5453); }
// Coverage of a row of firs: each tree a stack of tiers narrowing to its tip.
float firs(float x, float y, float freq, float base, float height, float seed) {
    float cell = floor(x * freq);
    float f = fract(x * freq);
    float h = height * (0.6 + 0.4 * hash(cell + seed));
    float dx = abs(f - 0.5 - (hash(cell * 1.7 + seed) - 0.5) * 0.25) * 2.0;
    float ground = base + 0.015 * sin(x * 3.1 + seed) + 0.01 * sin(x * 7.7 + seed);
    float t = (y - ground) / h;
    if (t < 0.0) return 1.0;
    if (t > 1.0) return 0.0;
    float w = (1.0 - t) * (0.6 + 0.4 * fract(t * 3.5 + hash(cell + 3.0)));
    float aa = freq * 2.5 / 540.0;
    return smoothstep(w + aa, w - aa, dx);
}
void main() {
    // In the reference field's units: a taller screen reaches past 0 and 1, ground below and
    // sky above.
    vec2 uv = vec2(vUv.x, (vUv.y - 0.5) * uSpan + 0.5);
    float y = uv.y;
    vec3 c = mix(uHorizon, uTop, smoothstep(0.25, 1.0, y));
    vec2 sunPos = vec2(0.78, 0.8);
    vec2 d = (uv - sunPos) * vec2(uAspect, 1.0);
    c += vec3(1.0, 0.88, 0.65) * (exp(-dot(d, d) * 900.0) * 0.5 + exp(-dot(d, d) * 9.0) * 0.14);
    float x = uv.x * uAspect;
    // A few soft clouds, each a cluster of round puffs with a flat, shaded underside.
    float cloud = 0.0;
    for (int i = 0; i < 4; ++i) {
        float fi = float(i);
        vec2 c = vec2(fract(0.23 + fi * 0.37) * uAspect * 1.1 - 0.05, 0.62 + 0.14 * fract(fi * 0.61 + 0.2));
        float w = 0.045 + 0.025 * fract(fi * 0.83);
        for (int k = 0; k < 4; ++k) {
            float fk = float(k);
            vec2 o = vec2((fk - 1.5) * w * 0.7, (1.0 - abs(fk - 1.5) * 0.5) * w * 0.35);
            vec2 q = (vec2(x, y) - c - o) / vec2(w, w * 0.75);
            cloud = max(cloud, smoothstep(1.0, 0.9, length(q)) * smoothstep(c.y - 0.004, c.y + 0.002, y));
        }
    }
    c = mix(c, mix(vec3(1.0, 0.99, 0.97), uHorizon, 0.2), cloud * 0.8);
    float hills = 0.36 + 0.04 * sin(x * 2.3 + 1.0) + 0.025 * sin(x * 5.3 + 2.0);
    c = mix(c, mix(uHorizon, uFar, 0.45), smoothstep(hills + 0.002, hills - 0.002, y));
    c = mix(c, uFar, firs(x, y, 14.0, 0.25, 0.09, 3.0));
    c = mix(c, uNear, firs(x + 0.37, y, 8.0, 0.13, 0.14, 11.0));
    c = mix(c, uNear * 0.8, smoothstep(0.12, 0.0, y));
    frag = vec4(c, 1.0);
}
)";

const char* const kCopyFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec2 uShift;  // texture units: the shaken camera moves the backdrop with the scene
out vec4 frag;
void main() { frag = texture(uTex, vUv - uShift); }
)";

// There is no model matrix: aPos is already in world space, so the corners must be turned towards
// the camera before they are uploaded. The colour is interpolated between corners rather than
// flat. The outputs must keep the names and types that kParticleFs reads, or the program won't
// link.
const char* const kParticleVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kParticleFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform int uShape;  // 0 soft, 1 square, 2 spark
out vec4 frag;
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    float a = 1.0;
    vec3 rgb = vColor.rgb;
    if (uShape == 0) {
        float r = length(p);
        a = 1.0 - smoothstep(0.15, 1.0, r);
        rgb *= 1.0 + (1.0 - r) * 0.4;
    } else if (uShape == 1) {
        float e = max(abs(p.x), abs(p.y));
        rgb *= 1.0 - smoothstep(0.6, 1.0, e) * 0.35;
    } else {
        a = (1.0 - abs(p.y)) * (1.0 - smoothstep(0.4, 1.0, abs(p.x)));
    }
    frag = vec4(rgb, vColor.a * a);
}
)";

}  // namespace eng::shaders
