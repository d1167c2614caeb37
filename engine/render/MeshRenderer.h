#pragma once
// Mesh, texture and material data, and the MeshRenderer component. Drawing is done by
// the renderer (engine/render); headless runs keep the data only.
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/MakeOnce.h"
#include "engine/core/Math.h"

namespace eng {

/// Triangle mesh in the object's frame. Counter-clockwise front faces.
struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;  ///< optional per-vertex tint (empty: white)
    std::vector<unsigned> indices;
    std::string name;
    unsigned version = 0;  ///< bumped when the data changes
};
using MeshRef = std::shared_ptr<Mesh>;

/// RGBA8 texture made in code. Rows top to bottom.
struct Texture {
    int width = 0, height = 0;
    /// Empty while the GPU alone holds painted pixels: the renderer drops them once they
    /// are uploaded, and gives them back (read from the GPU) before it releases the upload.
    std::vector<unsigned char> rgba;
    std::string name;
    unsigned version = 0;
    /// Makes `rgba` at the first `pixels()` instead of up front (empty: `rgba` is set).
    std::function<std::vector<unsigned char>()> painter;
    /// The pixels, painted first when a painter is waiting; safe from any thread.
    const std::vector<unsigned char>& pixels() {
        makeOnce(painted_, painter, rgba);
        return rgba;
    }
    /// The pixels to upload: painted again if an upload dropped them (main thread).
    const std::vector<unsigned char>& pixelsToUpload() { return makeAgain(painted_, painter, rgba); }
    /// A copy of the pixels, without keeping a repainted one (main thread).
    std::vector<unsigned char> copyPixels() {
        const std::vector<unsigned char>& px = pixels();
        return px.empty() && painter ? painter() : px;
    }

private:
    std::once_flag painted_;
};
using TextureRef = std::shared_ptr<Texture>;

struct Material {
    Color color{1, 1, 1, 1};
    TextureRef mainTexture;  ///< "_MainTex"; none: plain colour
    bool unlit = false;      ///< ignore lighting (effects, sky)
    bool transparent = false;
    float specular = 0.15f;   ///< strength of the light's highlight, 0..1 (steel high, wood low)
    float shininess = 24.0f;  ///< highlight exponent: higher is a smaller, sharper highlight
};

class MeshRenderer final : public ComponentOf<MeshRenderer> {
public:
    MeshRef mesh;
    /// This renderer's own material instance: changing it changes no other renderer,
    /// even when both were copied from one template.
    Material material;
};

}  // namespace eng
