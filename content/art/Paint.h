#pragma once
// Painting pictures and textures in code: a colour function over (u, v) in [0, 1] (v down
// the rows), sampled at pixel centres, and "over" compositing of straight-alpha colours.
#include <functional>
#include <string>
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"

namespace art {

using Painter = std::function<eng::Color(float u, float v)>;

/// RGBA8 pixels of `fn` over a w x h grid, rows top to bottom.
std::vector<unsigned char> paintPixels(int w, int h, const Painter& fn);
eng::PictureRef paintPicture(const std::string& name, int w, int h, const Painter& fn);
eng::TextureRef paintTexture(const std::string& name, int size, const Painter& fn);
/// `src` composited over `dst` (straight alpha).
eng::Color over(eng::Color dst, eng::Color src);

}  // namespace art
