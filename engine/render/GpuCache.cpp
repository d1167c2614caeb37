// Meshes and textures on the GPU: uploaded on first use and again when their version
// changes, released when their source is gone or they go unused for a while.
#include "engine/render/RendererInternal.h"

namespace eng {

using namespace render_detail;

namespace {

constexpr int kVertexFloats = 12;  // position 3, normal 3, uv 2, colour 4

// GL ignores the name 0, so an entry that was never filled can be passed too. The handles are
// zeroed because a non-zero vao is what marks an entry as filled.
void deleteBuffers(GLuint& vao, GLuint& vbo, GLuint& ibo) {
    GLuint b[] = {vbo, ibo};
    glDeleteBuffers(2, b);
    glDeleteVertexArrays(1, &vao);
    vao = vbo = ibo = 0;
}

void deleteMesh(GpuMesh& g) {
    deleteBuffers(g.vao, g.vbo, g.ibo);
}

/// Appends `m`'s vertices (kVertexFloats each, then `slot` when it is >= 0) and its
/// triangles' indices, counted from `base`.
void appendMesh(const Mesh& m, float slot, unsigned base, std::vector<float>& data, std::vector<unsigned>& idx) {
    std::size_t n = m.positions.size();
    for (std::size_t i = 0; i < n; ++i) {
        Vec3 p = m.positions[i];
        // Each attribute array may be shorter than the positions: the vertices beyond its end get
        // a normal towards -z, uv 0,0 and white.
        Vec3 nn = i < m.normals.size() ? m.normals[i] : Vec3{0, 0, -1};
        Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
        Color c = i < m.colors.size() ? m.colors[i] : Color::white();
        float v[] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        data.insert(data.end(), std::begin(v), std::end(v));
        if (slot >= 0) data.push_back(slot);
    }
    if (m.indices.empty()) {
        // Without indices, each three vertices in a row form a triangle and leftovers are dropped:
        // 7 vertices give 0 1 2 and 3 4 5.
        for (unsigned i = 0; i + 2 < n; i += 3) idx.insert(idx.end(), {base + i, base + i + 1, base + i + 2});
    } else {
        for (unsigned i : m.indices) idx.push_back(base + i);
    }
}

/// Uploads interleaved vertices and indices into the bound VAO's buffers and describes
/// them: position, normal, uv, colour (and the slot when `withSlot`).
void upload(GLuint vbo, GLuint ibo, const std::vector<float>& data, const std::vector<unsigned>& idx, bool withSlot) {
    // The VAO must be bound before this: it records the index buffer binding, and each attribute
    // pointer records the vertex buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(unsigned)), idx.data(), GL_STATIC_DRAW);
    const int sizes[] = {3, 3, 2, 4, 1};
    const GLuint attributes = withSlot ? 5 : 4;
    // 48 bytes per vertex, or 52 with the slot. The attributes start at floats 0, 3, 6, 8 and 12,
    // the order in which appendMesh writes them.
    const GLsizei stride = GLsizei((kVertexFloats + (withSlot ? 1 : 0)) * sizeof(float));
    std::size_t offset = 0;
    for (GLuint a = 0; a < attributes; ++a) {
        glEnableVertexAttribArray(a);
        // GL takes the offset into the bound buffer in a pointer's place.
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));  // NOLINT(performance-no-int-to-ptr)
        offset += std::size_t(sizes[a]);
    }
}

}  // namespace

Renderer::Impl::GpuMesh* Renderer::Impl::gpuMesh(const MeshRef& mesh) {
    if (!mesh || mesh->positions.empty()) return nullptr;
    GpuMesh& g = meshes[mesh.get()];
    g.lastUsed = frame;
    // The map is keyed by address, and a new mesh can be allocated where a dead one was, even with
    // the same version. Comparing the weak source with the caller's mesh tells them apart.
    if (g.vao && g.version == mesh->version && g.source.lock() == mesh) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    const Mesh& m = *mesh;
    std::vector<float> data;
    data.reserve(m.positions.size() * kVertexFloats);
    std::vector<unsigned> idx;
    // A negative slot leaves the slot float out; drawOne supplies 0 as a constant attribute
    // instead.
    appendMesh(m, -1, 0, data, idx);
    glBindVertexArray(g.vao);
    upload(g.vbo, g.ibo, data, idx, false);
    glBindVertexArray(0);
    g.count = GLsizei(idx.size());
    g.version = m.version;
    g.source = mesh;
    return &g;
}

// Returns the merged buffers for `n` items, rebuilt when a mesh, its version or the order differs.
// Item k's vertices carry slot k, so setSlots must be given the same items in the same order.
// Models and colours stay in uniforms, so an object that merely moves causes no upload. Each item
// needs a mesh, as the lists that drawMeshes passes have.
MeshBatch& Renderer::Impl::meshBatch(const BatchKey& key, const DrawItem* items, std::size_t n) {
    MeshBatch& b = batches[key];
    b.lastUsed = frame;
    bool same = b.vao && b.sources.size() == n;
    for (std::size_t k = 0; same && k < n; ++k) {
        const MeshRef& m = items[k].renderer->mesh;
        same = b.sources[k].lock() == m && b.versions[k] == m->version;
    }
    if (same) return b;
    if (!b.vao) {
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
    }
    batchVerts.clear();
    batchIndices.clear();
    b.sources.clear();
    b.versions.clear();
    for (std::size_t k = 0; k < n; ++k) {
        const MeshRef& m = items[k].renderer->mesh;
        // The base is the number of vertices so far, at 13 floats each: after a mesh of 4 vertices
        // it is 52 / 13 = 4, and the next mesh's index 2 becomes 6.
        appendMesh(*m, float(k), unsigned(batchVerts.size() / (kVertexFloats + 1)), batchVerts, batchIndices);
        b.sources.push_back(m);
        b.versions.push_back(m->version);
    }
    glBindVertexArray(b.vao);
    upload(b.vbo, b.ibo, batchVerts, batchIndices, true);
    glBindVertexArray(0);
    b.count = GLsizei(batchIndices.size());
    return b;
}

// Gives 0 when there is nothing to draw with, which setSlots takes as untextured.
GLuint Renderer::Impl::gpuTexture(const TextureRef& tex) {
    if (!tex || tex->width <= 0 || tex->height <= 0) return 0;
    if (auto it = textures.find(tex.get()); it != textures.end() && it->second.tex &&
                                            it->second.version == tex->version && it->second.source.lock() == tex) {
        it->second.lastUsed = frame;
        return it->second.tex;
    }
    // A pixel array too short for the size would be read past its end; 64x64 needs 16384 bytes.
    // The test comes before an entry is made or the old texture is deleted.
    if (tex->pixelsToUpload().size() < std::size_t(tex->width) * std::size_t(tex->height) * 4) return 0;
    GpuTexture& g = textures[tex.get()];
    g.lastUsed = frame;
    if (g.tex) glDeleteTextures(1, &g.tex);
    g.tex = gl::texture(tex->width, tex->height, tex->rgba.data(), true, true);
    g.version = tex->version;
    g.source = tex;
    // One copy is enough: the GPU's. They are read back before it is released.
    dropRemakeable(tex->painter, tex->rgba);
    // Remembers that the GPU has the sole copy, which tells releaseTexture to read it back.
    g.holdsPixels = tex->rgba.empty();
    return g.tex;
}

void Renderer::Impl::releaseTexture(GpuTexture& g) {
    // Pixels go back only to a source that still exists and is still empty, so pixels it has been
    // given since are not overwritten. The read must come before the delete.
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
    for (auto it = batches.begin(); it != batches.end();) {
        // Batches have no test for dead sources: meshBatch notices a changed mesh and rebuilds,
        // and a batch no longer asked for ages out here.
        if (frame - it->second.lastUsed > kCacheIdleFrames) {
            deleteBuffers(it->second.vao, it->second.vbo, it->second.ibo);
            it = batches.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.source.expired() || frame - it->second.lastUsed > kCacheIdleFrames) {
            // An idle texture's source may still be alive; it gets its pixels back here so that
            // gpuTexture can upload it again later.
            releaseTexture(it->second);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Needs the GL context still current, both to delete the objects and to read back textures. With
// the maps empty, the next use of a mesh or texture uploads it afresh.
void Renderer::Impl::releaseCache() {
    for (auto& [k, g] : meshes) deleteMesh(g);
    for (auto& [k, b] : batches) deleteBuffers(b.vao, b.vbo, b.ibo);
    for (auto& [k, g] : textures) releaseTexture(g);
    meshes.clear();
    batches.clear();
    textures.clear();
}

}  // namespace eng
