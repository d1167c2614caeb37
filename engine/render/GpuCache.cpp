// Meshes and textures on the GPU: uploaded on first use and again when their version
// changes, released when their source is gone or they go unused for a while.
#include "engine/render/RendererInternal.h"

namespace eng {

using namespace render_detail;

namespace {

constexpr int kVertexFloats = 12;  // position 3, normal 3, uv 2, colour 4

void deleteMesh(GpuMesh& g) {
    GLuint b[] = {g.vbo, g.ibo};
    glDeleteBuffers(2, b);
    glDeleteVertexArrays(1, &g.vao);
}

}  // namespace

Renderer::Impl::GpuMesh* Renderer::Impl::gpuMesh(const MeshRef& mesh) {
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
    data.reserve(n * kVertexFloats);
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
    const GLsizei stride = kVertexFloats * sizeof(float);
    const int sizes[] = {3, 3, 2, 4};
    std::size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        // GL takes the offset into the bound buffer in a pointer's place.
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));  // NOLINT(performance-no-int-to-ptr)
        offset += std::size_t(sizes[a]);
    }
    glBindVertexArray(0);
    g.count = GLsizei(idx.size());
    g.version = m.version;
    g.source = mesh;
    return &g;
}

GLuint Renderer::Impl::gpuTexture(const TextureRef& tex) {
    if (!tex || tex->width <= 0 || tex->height <= 0) return 0;
    if (auto it = textures.find(tex.get()); it != textures.end() && it->second.tex &&
                                            it->second.version == tex->version && it->second.source.lock() == tex) {
        it->second.lastUsed = frame;
        return it->second.tex;
    }
    if (tex->pixelsToUpload().size() < std::size_t(tex->width) * std::size_t(tex->height) * 4) return 0;
    GpuTexture& g = textures[tex.get()];
    g.lastUsed = frame;
    if (g.tex) glDeleteTextures(1, &g.tex);
    g.tex = gl::texture(tex->width, tex->height, tex->rgba.data(), true, true);
    g.version = tex->version;
    g.source = tex;
    // One copy is enough: the GPU's. They are read back before it is released.
    dropRemakeable(tex->painter, tex->rgba);
    g.holdsPixels = tex->rgba.empty();
    return g.tex;
}

void Renderer::Impl::releaseTexture(GpuTexture& g) {
    if (const TextureRef src = g.source.lock(); src && g.holdsPixels && src->rgba.empty())
        src->rgba = gl::readTexture(g.tex, src->width, src->height);
    glDeleteTextures(1, &g.tex);
    g.tex = 0;
}

void Renderer::Impl::evict() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.source.expired() || frame - it->second.lastUsed > kCacheIdleFrames) {
            deleteMesh(it->second);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired() || frame - it->second.lastUsed > kCacheIdleFrames) {
            releaseTexture(it->second);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

void Renderer::Impl::releaseCache() {
    for (auto& [k, g] : meshes) deleteMesh(g);
    for (auto& [k, g] : textures) releaseTexture(g);
    meshes.clear();
    textures.clear();
}

}  // namespace eng
