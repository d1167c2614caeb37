/*
 * Rasterizes a line of UTF-8 text into an RGBA bitmap through SDL_ttf. Opening a font fixes its
 * bold style and light hinting once, while rendering sets the size and outline on the same shared
 * TTF_Font at each call. A const render therefore still changes that handle, so calls on one Font
 * must not overlap. Surfaces are copied into plain bitmaps, and outlined text is then composed
 * from a shadow, an edge and a fill.
 */
#include "engine/ui/Font.h"
#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include "engine/core/Log.h"
#include "engine/ui/FontLookup.h"

namespace eng {

struct Font::Impl {
    TTF_Font* font = nullptr;
    ~Impl() {
        if (font) TTF_CloseFont(font);
    }
};

namespace {

// A rendered surface as tightly packed RGBA8 rows.
bool toRgba(SDL_Surface* s, TextBitmap& out) {
    // A null surface is accepted, so a failed SDL_ttf render can be passed straight in and
    // reported as false.
    if (!s) return false;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return false;
    out.width = c->w;
    out.height = c->h;
    out.rgba.resize(std::size_t(c->w) * std::size_t(c->h) * 4);
    SDL_LockSurface(c);
    // Rows are copied one by one because the surface's pitch may be wider than w * 4 bytes, while
    // the bitmap has no padding.
    for (int y = 0; y < c->h; ++y)
        std::copy_n(static_cast<const unsigned char*>(c->pixels) + std::size_t(y) * std::size_t(c->pitch),
                    std::size_t(c->w) * 4, out.rgba.data() + std::size_t(y) * std::size_t(c->w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return true;
}

// Clamping first keeps the narrowing to Uint8 from wrapping; 0.5 becomes 127.5 and rounds to 128.
SDL_Color sdlColor(Color c) {
    auto b = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Straight-alpha "over" of `src` onto `dst` at (ox, oy), with `alpha` applied to src.
void over(TextBitmap& dst, const TextBitmap& src, int ox, int oy, float alpha) {
    for (int y = 0; y < src.height; ++y) {
        int dy = y + oy;
        if (dy < 0 || dy >= dst.height) continue;
        for (int x = 0; x < src.width; ++x) {
            int dx = x + ox;
            if (dx < 0 || dx >= dst.width) continue;
            const unsigned char* s = &src.rgba[(std::size_t(y) * std::size_t(src.width) + std::size_t(x)) * 4];
            unsigned char* d = &dst.rgba[(std::size_t(dy) * std::size_t(dst.width) + std::size_t(dx)) * 4];
            float sa = float(s[3]) / 255.0f * alpha;
            // Skipping invisible source pixels also keeps oa above zero for the division below.
            if (sa <= 0) continue;
            float da = float(d[3]) / 255.0f;
            // An opaque source pixel at alpha 0.45 over an empty one gives sa = oa = 0.45, so the
            // colour stays the source's and the stored alpha is 114.
            float oa = sa + da * (1 - sa);
            for (int k = 0; k < 3; ++k) {
                float v = (float(s[k]) * sa + float(d[k]) * da * (1 - sa)) / oa;
                d[k] = static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f));
            }
            d[3] = static_cast<unsigned char>(std::clamp(oa * 255.0f, 0.0f, 255.0f));
        }
    }
}

}  // namespace

Font::~Font() = default;

std::unique_ptr<Font> Font::open() {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::error(std::string("Font: SDL_ttf could not start: ") + TTF_GetError());
        return nullptr;
    }
    const std::optional<FontFace> m = findTextFace();
    if (!m) return nullptr;
    // The size 32 is only a starting value, since render sets its own before drawing.
    TTF_Font* f = TTF_OpenFontIndex(m->file.c_str(), 32, m->index);
    if (!f) {
        Log::error("Font: could not open " + m->file + ": " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    std::unique_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    font->impl_->font = f;
    font->file_ = m->file;
    return font;
}

TextBitmap Font::render(const std::string& utf8, int pixelSize, Color color, int outline, Color outlineColor) const {
    TextBitmap out;
    if (utf8.empty() || !impl_ || !impl_->font) return out;
    TTF_Font* f = impl_->font;
    TTF_SetFontSize(f, std::clamp(pixelSize, 4, 400));
    TTF_SetFontOutline(f, 0);
    SDL_Surface* fillSurface = TTF_RenderUTF8_Blended(f, utf8.c_str(), sdlColor(color));
    TextBitmap fill;
    bool ok = toRgba(fillSurface, fill);
    // toRgba frees only its converted copy, so the original surface is released here, also when
    // the conversion failed.
    SDL_FreeSurface(fillSurface);
    if (!ok) return out;
    if (outline <= 0) return fill;

    TTF_SetFontOutline(f, outline);
    SDL_Surface* edgeSurface = TTF_RenderUTF8_Blended(f, utf8.c_str(), sdlColor(outlineColor));
    TTF_SetFontOutline(f, 0);
    TextBitmap edge;
    ok = toRgba(edgeSurface, edge);
    SDL_FreeSurface(edgeSurface);
    // Without an edge the plain fill is still a usable result.
    if (!ok) return fill;
    // A soft drop below the edge gives the letters weight over a busy scene.
    int drop = std::max(1, outline);
    // The edge reaches outline pixels past the fill on every side, hence the fill's shift below.
    // With outline 2 and an edge of 104 x 44, the result is 104 x 46: shadow at (0, 2), edge at
    // (0, 0), fill at (2, 2).
    out.width = edge.width;
    out.height = edge.height + drop;
    out.rgba.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0);
    over(out, edge, 0, drop, 0.45f);
    over(out, edge, 0, 0, 1.0f);
    over(out, fill, outline, outline, 1.0f);
    return out;
}

}  // namespace eng
