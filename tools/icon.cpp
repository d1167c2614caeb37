// icon: the desktop icon, painted with the game's own art: the target face on a round log
// slice with the axe over it, on a transparent square. Run at build time:
//   icon FILE.png [SIZE]      (default 256 pixels)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "content/art/Noise.h"
#include "content/art/Paint.h"
#include "content/art/Textures.h"
#include "content/art/UiArt.h"
#include "engine/platform/Image.h"

namespace {

/// Bilinear sample of RGBA8 pixels at (u, v) in [0, 1], v down the rows.
eng::Color sample(const std::vector<unsigned char>& px, int w, int h, float u, float v) {
    const float x = std::clamp(u * w - 0.5f, 0.0f, w - 1.0f), y = std::clamp(v * h - 0.5f, 0.0f, h - 1.0f);
    const int x0 = int(x), y0 = int(y), x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi, int c) { return px[(std::size_t(yi) * w + xi) * 4 + c] / 255.0f; };
    float ch[4];
    for (int c = 0; c < 4; ++c)
        ch[c] = (at(x0, y0, c) * (1 - fx) + at(x1, y0, c) * fx) * (1 - fy) +
                (at(x0, y1, c) * (1 - fx) + at(x1, y1, c) * fx) * fy;
    return {ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: icon FILE.png [SIZE]\n");
        return 2;
    }
    const int size = argc > 2 ? std::atoi(argv[2]) : 256;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "icon: SIZE from 16 to 1024\n");
        return 2;
    }
    auto face = art::targetFace();
    auto axe = art::axeIcon();
    const auto& facePx = face->pixels();
    const auto& axePx = axe->pixels();
    const float aa = 1.5f / float(size);
    const auto pixels = art::paintPixels(size, size, [&](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f, r = std::sqrt(dx * dx + dy * dy);
        eng::Color c{0, 0, 0, 0};
        // A dark rim, then the face, so the disc reads on light and dark panels alike.
        c = art::over(c, {0.16f, 0.09f, 0.04f, art::smoothstep(0.48f + aa, 0.48f - aa, r)});
        eng::Color f = sample(facePx, face->width, face->height, 0.5f + dx / 0.88f, 0.5f + dy / 0.88f);
        f.a = art::smoothstep(0.44f + aa, 0.44f - aa, r);
        c = art::over(c, f);
        // The axe over the face, larger than on the HUD, its blade in the middle.
        const float au = (u - 0.1f) / 0.8f, av = (v - 0.12f) / 0.8f;
        if (au >= 0 && au <= 1 && av >= 0 && av <= 1) c = art::over(c, sample(axePx, axe->width, axe->height, au, av));
        return c;
    });
    if (!eng::savePng(argv[1], pixels, size, size)) return 1;
    return 0;
}
