#include "engine/render/Renderer.h"
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <unordered_map>
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/GlUtil.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Particles.h"
#include "engine/render/UIRenderer.h"

namespace eng {

namespace {

const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform int uUseTex;
uniform sampler2D uTex;
uniform int uUnlit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCamPos;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, end distance
out vec4 frag;
void main() {
    vec4 base = uColor * vColor;
    if (uUseTex == 1) base *= texture(uTex, vUv);
    vec3 rgb = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        vec3 v = normalize(uCamPos - vWorld);
        float ndl = dot(n, uToLight);
        float diffuse = max(ndl, 0.0) * 0.85 + max(ndl + 0.35, 0.0) / 1.35 * 0.15;  // a little wrap
        vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
        vec3 h = normalize(uToLight + v);
        float specular = pow(max(dot(n, h), 0.0), uShininess) * uSpecular * step(0.0, ndl);
        float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.18;
        rgb = base.rgb * (ambient + uLightColor * diffuse) + uLightColor * specular + uAmbientSky * rim;
    }
    float dist = length(uCamPos - vWorld);
    float fog = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 0.6);
    frag = vec4(mix(rgb, uFogColor, fog), base.a);
}
)";

// Shadows need only the position: a small program compiles fast on the software renderer.
const char* kShadowVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)";

const char* kShadowFs = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
out vec4 frag;
void main() { frag = uColor; }
)";

const char* kSkyVs = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// Sky gradient with a low sun, far hills and two rows of fir trees; painted once per size.
const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFar;
uniform vec3 uNear;
uniform float uAspect;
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
    float y = vUv.y;
    vec3 c = mix(uHorizon, uTop, smoothstep(0.25, 1.0, y));
    vec2 sunPos = vec2(0.78, 0.8);
    vec2 d = (vUv - sunPos) * vec2(uAspect, 1.0);
    c += vec3(1.0, 0.88, 0.65) * (exp(-dot(d, d) * 900.0) * 0.5 + exp(-dot(d, d) * 9.0) * 0.14);
    float x = vUv.x * uAspect;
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

const char* kCopyFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
out vec4 frag;
void main() { frag = texture(uTex, vUv); }
)";

const char* kParticleVs = R"(#version 300 es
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

const char* kParticleFs = R"(#version 300 es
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

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    unsigned version = 0;
    std::weak_ptr<Mesh> source;
    std::uint64_t lastUsed = 0;
};

struct GpuTexture {
    GLuint tex = 0;
    unsigned version = 0;
    std::weak_ptr<Texture> source;
    std::uint64_t lastUsed = 0;
};

struct DrawItem {
    const MeshRenderer* renderer;
    Mat4 model;
    float distance;
};

Vec3 rgb(Color c) {
    return {c.r, c.g, c.b};
}
Vec3 mix3(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

// The 3x3 inverse transpose of the model matrix, column-major.
void normalMatrix(const Mat4& m, float out[9]) {
    Mat4 inv = m.inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.at(c, r);
}

struct ParticleVertex {
    float x, y, z, u, v, r, g, b, a;
};

}  // namespace

struct Renderer::Impl {
    RenderSettings settings;
    RenderStats stats;
    GLuint meshProgram = 0, skyProgram = 0, particleProgram = 0, copyProgram = 0, shadowProgram = 0;
    GLint sModel = -1, sViewProj = -1, sColor = -1;
    // The sky depends only on the frame size and the camera's colour: painted once into a
    // texture, then copied each frame (the software renderer pays for every pixel).
    GLuint skyFbo = 0, skyTex = 0;
    int skyW = 0, skyH = 0;
    Color skyColor{-1, -1, -1, -1};
    GLuint skyVao = 0;
    GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;
    std::size_t particleCapacity = 0;
    std::unique_ptr<UIRenderer> ui;
    // Frame targets: a multisampled one drawn into, and a single-sampled copy read back.
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
    int samples = 0;
    int targetW = 0, targetH = 0;
    bool hasFrame = false;
    std::uint64_t frame = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    std::vector<DrawItem> opaque, transparent;
    std::vector<const ParticleEmitter*> emitters;
    const DirectionalLight* sceneLight = nullptr;  // the first active one, this frame
    std::vector<ParticleVertex> particleVerts;

    struct MeshUniforms {
        GLint model, viewProj, normalMat, color, useTex, tex, unlit, toLight, lightColor, ambientSky, ambientGround,
            camPos, specular, shininess, fogColor, fog;
    } mu{};
    GLint skyTop = -1, skyHorizon = -1, skyFar = -1, skyNear = -1, skyAspect = -1;
    GLint pViewProj = -1, pShape = -1;

    bool init() {
        meshProgram = gl::program(kMeshVs, kMeshFs, "mesh");
        skyProgram = gl::program(kSkyVs, kSkyFs, "sky");
        particleProgram = gl::program(kParticleVs, kParticleFs, "particles");
        copyProgram = gl::program(kSkyVs, kCopyFs, "copy");
        shadowProgram = gl::program(kShadowVs, kShadowFs, "shadow");
        if (!meshProgram || !skyProgram || !particleProgram || !copyProgram || !shadowProgram) return false;
        sModel = glGetUniformLocation(shadowProgram, "uModel");
        sViewProj = glGetUniformLocation(shadowProgram, "uViewProj");
        sColor = glGetUniformLocation(shadowProgram, "uColor");
        auto u = [&](const char* n) { return glGetUniformLocation(meshProgram, n); };
        mu = {u("uModel"),    u("uViewProj"),  u("uNormalMat"),  u("uColor"),      u("uUseTex"),        u("uTex"),
              u("uUnlit"),    u("uToLight"),   u("uLightColor"), u("uAmbientSky"), u("uAmbientGround"), u("uCamPos"),
              u("uSpecular"), u("uShininess"), u("uFogColor"),   u("uFog")};
        skyTop = glGetUniformLocation(skyProgram, "uTop");
        skyHorizon = glGetUniformLocation(skyProgram, "uHorizon");
        skyFar = glGetUniformLocation(skyProgram, "uFar");
        skyNear = glGetUniformLocation(skyProgram, "uNear");
        skyAspect = glGetUniformLocation(skyProgram, "uAspect");
        pViewProj = glGetUniformLocation(particleProgram, "uViewProj");
        pShape = glGetUniformLocation(particleProgram, "uShape");
        glGenVertexArrays(1, &skyVao);
        glGenVertexArrays(1, &particleVao);
        glGenBuffers(1, &particleVbo);
        glGenBuffers(1, &particleIbo);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
        GLsizei stride = sizeof(ParticleVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
        glBindVertexArray(0);
        ui = std::make_unique<UIRenderer>();
        if (!ui->ready()) return false;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::clamp(settings.msaaSamples, 0, int(maxSamples));
        return true;
    }

    void destroyTargets() {
        GLuint fbos[] = {msaaFbo, resolveFbo};
        GLuint rbs[] = {msaaColor, msaaDepth, resolveColor, resolveDepth};
        glDeleteFramebuffers(2, fbos);
        glDeleteRenderbuffers(4, rbs);
        msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = resolveDepth = 0;
    }

    bool makeTarget(GLuint& fbo, GLuint& color, GLuint& depth, int n, int w, int h) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    void ensureTargets(int w, int h) {
        if (w == targetW && h == targetH && resolveFbo) return;
        destroyTargets();
        targetW = w;
        targetH = h;
        if (!makeTarget(resolveFbo, resolveColor, resolveDepth, 0, w, h))
            Log::error("Renderer: the frame buffer is incomplete");
        if (samples > 0 && !makeTarget(msaaFbo, msaaColor, msaaDepth, samples, w, h)) {
            Log::warning("Renderer: no multisampled frame buffer; drawing without multisampling");
            GLuint f[] = {msaaFbo};
            GLuint r[] = {msaaColor, msaaDepth};
            glDeleteFramebuffers(1, f);
            glDeleteRenderbuffers(2, r);
            msaaFbo = msaaColor = msaaDepth = 0;
            samples = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    GpuMesh* gpuMesh(const MeshRef& mesh) {
        if (!mesh || mesh->positions.empty()) return nullptr;
        GpuMesh& g = meshes[mesh.get()];
        g.lastUsed = frame;
        if (g.vao && g.version == mesh->version && g.source.lock() == mesh) return &g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        const Mesh& m = *mesh;
        std::size_t n = m.positions.size();
        std::vector<float> data;
        data.reserve(n * 12);
        for (std::size_t i = 0; i < n; ++i) {
            Vec3 p = m.positions[i];
            Vec3 nn = i < m.normals.size() ? m.normals[i] : Vec3{0, 0, -1};
            Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
            Color c = i < m.colors.size() ? m.colors[i] : Color::white();
            float v[] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
            data.insert(data.end(), std::begin(v), std::end(v));
        }
        std::vector<unsigned> idx = m.indices;
        if (idx.empty())
            for (unsigned i = 0; i + 2 < n; i += 3) idx.insert(idx.end(), {i, i + 1, i + 2});
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
        const GLsizei stride = 12 * sizeof(float);
        const int sizes[] = {3, 3, 2, 4};
        std::size_t offset = 0;
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(offset * sizeof(float)));
            offset += std::size_t(sizes[a]);
        }
        glBindVertexArray(0);
        g.count = GLsizei(idx.size());
        g.version = m.version;
        g.source = mesh;
        return &g;
    }

    GLuint gpuTexture(const TextureRef& tex) {
        if (!tex || tex->width <= 0 || tex->height <= 0 ||
            tex->rgba.size() < std::size_t(tex->width) * std::size_t(tex->height) * 4)
            return 0;
        GpuTexture& g = textures[tex.get()];
        g.lastUsed = frame;
        if (g.tex && g.version == tex->version && g.source.lock() == tex) return g.tex;
        if (g.tex) glDeleteTextures(1, &g.tex);
        g.tex = gl::texture(tex->width, tex->height, tex->rgba.data(), true, true);
        g.version = tex->version;
        g.source = tex;
        return g.tex;
    }

    void evict() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired() || frame - it->second.lastUsed > 300) {
                GLuint b[] = {it->second.vbo, it->second.ibo};
                glDeleteBuffers(2, b);
                glDeleteVertexArrays(1, &it->second.vao);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired() || frame - it->second.lastUsed > 300) {
                glDeleteTextures(1, &it->second.tex);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    void gather(GameObject& obj, const Vec3& camPos) {
        if (!obj.activeSelf()) return;
        for (auto& c : obj.components()) {
            if (c->removed() || !c->enabled) continue;
            if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                if (!r->enabled || !r->mesh) continue;
                const Mat4& m = obj.transform().localToWorld();
                DrawItem item{r, m, distance(obj.transform().position(), camPos)};
                (r->material.transparent || r->material.color.a < 0.999f ? transparent : opaque).push_back(item);
            } else if (auto* e = dynamic_cast<const ParticleEmitter*>(c.get())) {
                if (!e->particles().empty()) emitters.push_back(e);
            } else if (auto* l = dynamic_cast<const DirectionalLight*>(c.get())) {
                if (!sceneLight) sceneLight = l;
            }
        }
        for (Transform* ch : obj.transform().children()) gather(ch->gameObject(), camPos);
    }

    void paintSky(Color bg, int w, int h) {
        Vec3 b = rgb(bg);
        Vec3 top = b * 0.78f + Vec3{0.0f, 0.02f, 0.08f};
        Vec3 horizon = mix3(b, {1.0f, 0.9f, 0.74f}, 0.5f);
        Vec3 far = mix3(horizon, {0.35f, 0.5f, 0.5f}, 0.45f);
        Vec3 nearRow = mix3(horizon, {0.16f, 0.3f, 0.26f}, 0.7f);
        glUseProgram(skyProgram);
        glUniform3f(skyTop, top.x, top.y, top.z);
        glUniform3f(skyHorizon, horizon.x, horizon.y, horizon.z);
        glUniform3f(skyFar, far.x, far.y, far.z);
        glUniform3f(skyNear, nearRow.x, nearRow.y, nearRow.z);
        glUniform1f(skyAspect, h > 0 ? float(w) / float(h) : 1.0f);
        glBindVertexArray(skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    void drawSky(const Camera* cam, int w, int h, GLuint target) {
        Color bg = cam ? cam->background : Color{0.55f, 0.75f, 0.95f, 1};
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        if (!skyTex || skyW != w || skyH != h || !(skyColor == bg)) {
            if (!skyTex) {
                glGenTextures(1, &skyTex);
                glGenFramebuffers(1, &skyFbo);
            }
            glBindTexture(GL_TEXTURE_2D, skyTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, skyFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, skyTex, 0);
            paintSky(bg, w, h);
            ++stats.drawCalls;
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            skyW = w;
            skyH = h;
            skyColor = bg;
        }
        glUseProgram(copyProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, skyTex);
        glBindVertexArray(skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
    }

    void drawMeshes(const Camera& cam, const Mat4& viewProj) {
        const DirectionalLight* light = sceneLight;
        DirectionalLight defaults;
        if (!light) light = &defaults;
        Vec3 toLight = (-light->direction).normalized();
        Vec3 lc = rgb(light->color) * light->intensity;
        Vec3 camPos = cam.transform().position();
        Vec3 fog = mix3(rgb(cam.background), {1.0f, 0.9f, 0.74f}, 0.5f);

        drawShadows(cam, viewProj);
        glUseProgram(meshProgram);
        glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, viewProj.m);
        glUniform3f(mu.toLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(mu.lightColor, lc.x, lc.y, lc.z);
        glUniform3f(mu.ambientSky, light->ambientSky.r, light->ambientSky.g, light->ambientSky.b);
        glUniform3f(mu.ambientGround, light->ambientGround.r, light->ambientGround.g, light->ambientGround.b);
        glUniform3f(mu.camPos, camPos.x, camPos.y, camPos.z);
        glUniform3f(mu.fogColor, fog.x, fog.y, fog.z);
        glUniform2f(mu.fog, 40.0f, 160.0f);
        glUniform1i(mu.tex, 0);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);  // content of any winding shows; the depth test hides back faces
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        for (const DrawItem& d : opaque) drawOne(d);
        std::sort(transparent.begin(), transparent.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const DrawItem& d : transparent) drawOne(d);
        glDepthMask(GL_TRUE);
    }

    // A soft drop shadow of every opaque object on the backdrop, down and to the right,
    // so flat-faced pieces stand off the sky. The stencil lets overlapping shadows darken
    // a pixel only once.
    void drawShadows(const Camera& cam, const Mat4& viewProj) {
        if (opaque.empty()) return;
        Quat r = cam.transform().rotation();
        float k = cam.orthographic ? cam.orthographicSize / 5.0f : 1.0f;
        Vec3 offset = (r * Vec3{0.07f, -0.1f, 0}) * k;
        glUseProgram(shadowProgram);
        glUniformMatrix4fv(sViewProj, 1, GL_FALSE, viewProj.m);
        glUniform4f(sColor, 0.08f, 0.1f, 0.16f, 0.22f);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        for (const DrawItem& d : opaque) {
            GpuMesh* g = gpuMesh(d.renderer->mesh);
            if (!g || g->count == 0 || d.renderer->material.unlit) continue;
            Mat4 m = d.model;
            m.m[12] += offset.x;
            m.m[13] += offset.y;
            m.m[14] += offset.z;
            glUniformMatrix4fv(sModel, 1, GL_FALSE, m.m);
            glBindVertexArray(g->vao);
            glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
        }
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    void drawOne(const DrawItem& d) {
        GpuMesh* g = gpuMesh(d.renderer->mesh);
        if (!g || g->count == 0) return;
        const Material& mat = d.renderer->material;
        float nm[9];
        normalMatrix(d.model, nm);
        glUniformMatrix4fv(mu.model, 1, GL_FALSE, d.model.m);
        glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, nm);
        glUniform4f(mu.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
        GLuint tex = gpuTexture(mat.mainTexture);
        glUniform1i(mu.useTex, tex ? 1 : 0);
        if (tex) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex);
        }
        glUniform1i(mu.unlit, mat.unlit ? 1 : 0);
        glUniform1f(mu.specular, mat.specular);
        glUniform1f(mu.shininess, std::max(1.0f, mat.shininess));
        glBindVertexArray(g->vao);
        glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        stats.triangles += g->count / 3;
    }

    void drawParticles(const Camera& cam, const Mat4& viewProj) {
        if (emitters.empty()) return;
        Quat camRot = cam.transform().rotation();
        Vec3 right = camRot * Vec3{1, 0, 0}, up = camRot * Vec3{0, 1, 0}, fwd = camRot * Vec3{0, 0, 1};
        glUseProgram(particleProgram);
        glUniformMatrix4fv(pViewProj, 1, GL_FALSE, viewProj.m);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo);
        for (const ParticleEmitter* e : emitters) {
            particleVerts.clear();
            const Transform& t = e->transform();
            for (const Particle& p : e->particles()) {
                Color c = e->colorOf(p);
                if (c.a <= 0.003f) continue;
                float s = e->sizeOf(p) * 0.5f;
                Vec3 centre = e->worldSpace ? p.position : t.position() + t.rotation() * p.position;
                Vec3 ax, ay;
                if (e->shape == ParticleShape::Spark) {
                    Vec3 v = e->worldSpace ? p.velocity : t.rotation() * p.velocity;
                    Vec3 along = v - fwd * dot(v, fwd);
                    float len = along.length();
                    along = len > 1e-4f ? along / len : right;
                    ax = along * (s * (1.0f + std::min(len * 0.15f, 4.0f)));
                    ay = cross(fwd, along).normalized() * (s * 0.28f);
                } else {
                    float a = p.rotation * kDeg2Rad;
                    float ca = std::cos(a), sa = std::sin(a);
                    // Squares tumble: one side shortens and grows as they turn over.
                    float flip = e->shape == ParticleShape::Square
                                     ? 0.25f + 0.75f * std::abs(std::cos(a * 0.7f + p.life))
                                     : 1.0f;
                    ax = (right * ca + up * sa) * s;
                    ay = (up * ca - right * sa) * (s * flip);
                }
                Vec3 q[4] = {centre - ax - ay, centre + ax - ay, centre + ax + ay, centre - ax + ay};
                const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int k = 0; k < 4; ++k)
                    particleVerts.push_back({q[k].x, q[k].y, q[k].z, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a});
            }
            if (particleVerts.empty()) continue;
            std::size_t quads = particleVerts.size() / 4;
            if (quads > particleCapacity) {
                particleCapacity = std::max(quads, particleCapacity * 2);
                std::vector<unsigned> idx;
                idx.reserve(particleCapacity * 6);
                for (unsigned i = 0; i < particleCapacity; ++i) {
                    unsigned b = i * 4;
                    idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
                }
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(),
                             GL_STATIC_DRAW);
            }
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleVerts.size() * sizeof(ParticleVertex)),
                         particleVerts.data(), GL_STREAM_DRAW);
            if (e->additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glUniform1i(pShape, int(e->shape));
            glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            stats.triangles += int(quads * 2);
        }
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    Impl& d = *impl_;
    d.ui.reset();
    for (auto& [k, g] : d.meshes) {
        GLuint b[] = {g.vbo, g.ibo};
        glDeleteBuffers(2, b);
        glDeleteVertexArrays(1, &g.vao);
    }
    for (auto& [k, g] : d.textures) glDeleteTextures(1, &g.tex);
    d.destroyTargets();
    GLuint bufs[] = {d.particleVbo, d.particleIbo};
    glDeleteBuffers(2, bufs);
    GLuint vaos[] = {d.skyVao, d.particleVao};
    glDeleteVertexArrays(2, vaos);
    glDeleteProgram(d.meshProgram);
    glDeleteProgram(d.skyProgram);
    glDeleteProgram(d.particleProgram);
    glDeleteProgram(d.copyProgram);
    glDeleteProgram(d.shadowProgram);
    if (d.skyTex) glDeleteTextures(1, &d.skyTex);
    if (d.skyFbo) glDeleteFramebuffers(1, &d.skyFbo);
}

std::unique_ptr<Renderer> Renderer::create(const RenderSettings& settings) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->impl_->settings = settings;
    if (!r->impl_->init()) {
        Log::error("Renderer: could not be set up");
        return nullptr;
    }
    Log::info("Renderer: " + r->gpuName() + ", " + std::to_string(r->impl_->samples) + "x multisampling");
    return r;
}

void Renderer::render(const Scene* scene, int width, int height) {
    Impl& d = *impl_;
    if (width <= 0 || height <= 0) return;
    ++d.frame;
    d.stats = {};
    d.ensureTargets(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, d.msaaFbo ? d.msaaFbo : d.resolveFbo);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    const Camera* cam = scene ? scene->mainCamera() : nullptr;
    d.drawSky(cam, width, height, d.msaaFbo ? d.msaaFbo : d.resolveFbo);
    if (scene && cam) {
        Mat4 viewProj = cam->projectionMatrix() * cam->viewMatrix();
        d.opaque.clear();
        d.transparent.clear();
        d.emitters.clear();
        d.sceneLight = nullptr;
        Vec3 camPos = cam->transform().position();
        for (Transform* root : scene->roots()) d.gather(root->gameObject(), camPos);
        d.drawMeshes(*cam, viewProj);
        d.drawParticles(*cam, viewProj);
    }
    if (scene) d.stats.drawCalls += d.ui->draw(*scene, width, height);

    if (d.msaaFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    d.hasFrame = true;
    if (d.frame % 120 == 0) d.evict();
    d.stats.meshesCached = int(d.meshes.size());
    d.stats.texturesCached = int(d.textures.size());
}

bool Renderer::readPixels(std::vector<unsigned char>& rgba, int& width, int& height) const {
    const Impl& d = *impl_;
    if (!d.hasFrame) return false;
    width = d.targetW;
    height = d.targetH;
    std::vector<unsigned char> raw(std::size_t(width) * std::size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom to top; images run top to bottom.
    rgba.resize(raw.size());
    std::size_t row = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + std::size_t(height - 1 - y) * row, row, rgba.data() + std::size_t(y) * row);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

void Renderer::finish() const {
    glFinish();
}

const RenderStats& Renderer::stats() const {
    return impl_->stats;
}

std::string Renderer::gpuName() const {
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "unknown";
}

bool savePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        Log::error("Screenshot: no pixels to save");
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::error(std::string("Screenshot: ") + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::error("Screenshot: could not write " + path + ": " + IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
