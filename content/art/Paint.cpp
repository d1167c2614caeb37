/*
 * Pixels are computed only when a picture's or texture's stored painter runs; until then the
 * object holds a name, a size and the colour function.
 */
#include "content/art/Paint.h"
#include <algorithm>

namespace art {

std::vector<unsigned char> paintPixels(int w, int h, const Painter& fn) {
    std::vector<unsigned char> rgba(std::size_t(w) * std::size_t(h) * 4);
    // Clamping comes first because converting an out-of-range float to a byte is undefined; the
    // cast truncates, so 0.5 becomes 127.
    auto byte = [](float c) { return static_cast<unsigned char>(std::clamp(c, 0.0f, 1.0f) * 255.0f); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Color c = fn((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
            unsigned char* d = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            d[0] = byte(c.r);
            d[1] = byte(c.g);
            d[2] = byte(c.b);
            d[3] = byte(c.a);
        }
    return rgba;
}

eng::PictureRef paintPicture(const std::string& name, int w, int h, const Painter& fn) {
    auto p = std::make_shared<eng::Picture>();
    p->name = name;
    p->width = w;
    p->height = h;
    // The closure owns a copy of fn, since it can run after this call; whatever fn itself refers
    // to must still live then.
    p->painter = [w, h, fn] { return paintPixels(w, h, fn); };
    p->version = 1;
    return p;
}

eng::TextureRef paintTexture(const std::string& name, int size, const Painter& fn) {
    auto t = std::make_shared<eng::Texture>();
    t->name = name;
    t->width = t->height = size;
    t->painter = [size, fn] { return paintPixels(size, size, fn); };
    t->version = 1;
    return t;
}

eng::Color over(eng::Color dst, eng::Color src) {
    float a = src.a + dst.a * (1 - src.a);
    // Avoids dividing by zero when both are clear; half-clear over half-clear gives a = 0.75.
    if (a <= 0) return {0, 0, 0, 0};
    auto ch = [&](float s, float d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
    return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a};
}

}  // namespace art
