/*
 * Draws a scene's widgets over the frame as rounded, bordered and optionally textured quads, in
 * the order collectWidgets() lists them. draw() sets the GL state and turns widgets into quads,
 * which pile up in two parallel vectors until drawQuads() uploads them together and draws them in
 * runs that can share a texture. Pictures and rendered texts live in two texture caches, stamped
 * with a frame counter by which evict() finds the stale ones. signature() walks the same widgets
 * without drawing and hashes what they would show, so it has to follow what the drawing methods
 * read. Construction, drawing and destruction need the GL context current.
 */
#include "engine/render/UIRenderer.h"
#include <cmath>
#include <string>
#include <unordered_map>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/GlUtil.h"
#include "engine/render/RendererInternal.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontLookup.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/Widgets.h"

namespace eng {

namespace {

// One instance a quad: a draw holds every quad in a row that uses the same texture (or none).
const char* kQuadVs = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aRect;         // x, y, w, h in pixels, origin bottom-left
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aBorderColor;
layout(location = 4) in vec4 aShape;        // corner radius, border width, shade, textured
uniform vec2 uScreen;
uniform vec4 uUv;      // u0, v0 (top), u1, v1 (bottom)
out vec2 vLocal;
out vec2 vUv;
flat out vec4 vRect;
flat out vec4 vColor;
flat out vec4 vBorderColor;
flat out vec4 vShape;
void main() {
    vLocal = aCorner * aRect.zw;
    vUv = vec2(mix(uUv.x, uUv.z, aCorner.x), mix(uUv.w, uUv.y, aCorner.y));
    vec2 p = aRect.xy + vLocal;
    vRect = aRect;
    vColor = aColor;
    vBorderColor = aBorderColor;
    vShape = aShape;
    gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// sdRound gives the distance in pixels to the rounded outline: negative inside, 0 on the edge. The
// radius is capped at half the shorter side, so an oversized one yields a pill. Coverage is 0.5 on
// the edge and reaches 1 half a pixel inside, which smooths the outline without multisampling. The
// border is the band from d = 0 to d = -width, mixed in after the shade so that it keeps its plain
// colour. A shade of 0.35 multiplies the fill by 0.825 at the bottom and 1.175 at the top.
const char* kQuadFs = R"(#version 300 es
precision highp float;
in vec2 vLocal;
in vec2 vUv;
flat in vec4 vRect;
flat in vec4 vColor;
flat in vec4 vBorderColor;
flat in vec4 vShape;
uniform sampler2D uTex;
out vec4 frag;
float sdRound(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    vec2 halfSize = vRect.zw * 0.5;
    float r = min(vShape.x, min(halfSize.x, halfSize.y));
    float d = sdRound(vLocal - halfSize, halfSize, r);
    float cover = clamp(0.5 - d, 0.0, 1.0);
    vec4 c = vColor;
    // Sampled outside the branch: a draw's quads may be textured or not.
    vec4 t = texture(uTex, vUv);
    if (vShape.w > 0.5) c *= t;
    c.rgb *= 1.0 + vShape.z * (vLocal.y / max(vRect.w, 1.0) - 0.5);
    if (vShape.y > 0.0) {
        float inner = clamp(0.5 - (d + vShape.y), 0.0, 1.0);
        c = mix(vBorderColor, c, inner);
    }
    frag = vec4(c.rgb, c.a * cover);
}
)";

// An upload in either cache. It has no destructor, so whoever erases or overwrites an entry must
// delete tex first. For pictures, version, source and holdsPixels are filled in; for texts, width
// and height are. A tex of 0 means there is nothing to draw.
struct CachedTexture {
    GLuint tex = 0;
    bool holdsPixels = false;  ///< the source picture's pixels were dropped after the upload
    int width = 0, height = 0;
    unsigned version = 0;
    std::weak_ptr<Picture> source;
    std::uint64_t lastUsed = 0;
};

// Darkens or brightens the colour but leaves alpha alone, so a pressed button doesn't turn
// see-through.
Color scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The house style: warm wood and cream.
const Color kOutline{0.22f, 0.12f, 0.05f, 1};
const Color kButtonWood{0.78f, 0.5f, 0.25f, 1};
const Color kButtonEdge{0.36f, 0.2f, 0.08f, 1};

/// Floats of a quad's instance: rect, colour, border colour, shape.
constexpr int kInstanceFloats = 16;

}  // namespace

// Holds the GL objects, the frame's queue of quads and the texture caches. instances and
// quadTextures grow and are cleared together: quad i owns the 16 floats from i * kInstanceFloats
// and the texture at index i.
struct UIRenderer::Impl {
    bool batch = true;  ///< quads in a row that share a texture in one draw
    GLuint program = 0;
    GLuint vao = 0, vbo = 0, instanceVbo = 0;
    GLint uScreen = -1, uUv = -1, uTex = -1;
    std::vector<float> instances;      // this frame's quads, in drawing order
    std::vector<GLuint> quadTextures;  // each quad's (0: none)
    std::unique_ptr<Font> font;
    bool fontTried = false;
    TextFaceRequest fontRequest;  ///< the face `font` was opened for
    std::unordered_map<const Picture*, CachedTexture> pictures;
    std::unordered_map<std::string, CachedTexture> texts;
    std::uint64_t frame = 0;
    int calls = 0;
    float screenW = 0, screenH = 0;

    // Sizes are in screen pixels, so callers multiply design sizes by the item's scale first. With
    // tex at 0 the colour fills the quad; otherwise it tints the texture.
    struct Quad {
        ScreenRect rect;
        Color color{1, 1, 1, 1};
        float radius = 0;
        GLuint tex = 0;
        float border = 0;
        Color borderColor{0, 0, 0, 1};
        float shade = 0;
    };

    // Queues a quad; nothing reaches the GPU before drawQuads(). Empty and practically transparent
    // quads are dropped here, so callers may pass degenerate rects. The test looks at the fill's
    // alpha, so a transparent fill drops the border too. The order of the floats must match
    // attributes 1 to 4 of kQuadVs, four floats apiece.
    void quad(const Quad& q) {
        if (q.rect.w <= 0 || q.rect.h <= 0 || q.color.a <= 0.001f) return;
        const float v[kInstanceFloats] = {q.rect.x,        q.rect.y,        q.rect.w,        q.rect.h,
                                          q.color.r,       q.color.g,       q.color.b,       q.color.a,
                                          q.borderColor.r, q.borderColor.g, q.borderColor.b, q.borderColor.a,
                                          q.radius,        q.border,        q.shade,         q.tex ? 1.0f : 0.0f};
        instances.insert(instances.end(), std::begin(v), std::end(v));
        quadTextures.push_back(q.tex);
    }

    // Draws the frame's quads in order: a run of quads that use one texture (or none) at once.
    void drawQuads() {
        const std::size_t n = quadTextures.size();
        if (n == 0) return;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // The whole frame's instances go up in one upload, and the runs below read from different
        // offsets in it.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(float)), instances.data(), GL_STREAM_DRAW);
        for (std::size_t i = 0; i < n;) {
            GLuint tex = quadTextures[i];
            std::size_t k = i + 1;
            // A run grows while its quads can share one texture; untextured ones fit anywhere, as
            // the shader ignores the sample for them. Textures 0, 5, 0, 5, 7 become two draws: the
            // first four quads with 5, then the last with 7. Quads are never reordered, because
            // later ones must blend over earlier ones. Without batch, k stays at i + 1 and each
            // quad is a draw of its own.
            while (batch && k < n && (quadTextures[k] == tex || quadTextures[k] == 0 || tex == 0)) {
                if (tex == 0) tex = quadTextures[k];
                ++k;
            }
            // A run without a texture leaves the previous binding in place; its quads have the
            // textured flag at 0, so the sampled value isn't used.
            if (tex) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, tex);
            }
            // No base instance in GL ES 3.0: the run's first instance is where its attributes start.
            for (GLuint a = 0; a < 4; ++a)
                glVertexAttribPointer(1 + a, 4, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
                                      reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
                                          (i * kInstanceFloats + std::size_t(a) * 4) * sizeof(float)));
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(k - i));
            ++calls;
            i = k;
        }
        // Both must be emptied together, or the next frame would draw these quads again or pair
        // them with the wrong textures. clear() keeps the memory for the next frame.
        instances.clear();
        quadTextures.clear();
    }

    // Returns the picture's texture, uploading it on first use or when its version has changed.
    // The key is a bare address, which a new picture can reuse after the old one is gone, so a hit
    // also requires the weak pointer to lead to this same picture. A result of 0 makes drawImage()
    // show a plain coloured quad.
    GLuint pictureTexture(const PictureRef& pic) {
        if (!pic || pic->width <= 0 || pic->height <= 0) return 0;
        if (auto it = pictures.find(pic.get()); it != pictures.end() && it->second.tex &&
                                                it->second.version == pic->version && it->second.source.lock() == pic) {
            it->second.lastUsed = frame;
            return it->second.tex;
        }
        // Four bytes a pixel are needed: a 64 x 32 picture must bring at least 8192, or the upload
        // would read past the end of its buffer.
        if (pic->pixelsToUpload().size() < std::size_t(pic->width) * std::size_t(pic->height) * 4) return 0;
        CachedTexture& c = pictures[pic.get()];
        // The entry may still hold the upload of an older version, or of another picture that had
        // this address. Its texture goes first, as overwriting the name would leak it.
        if (c.tex) glDeleteTextures(1, &c.tex);
        c.tex = gl::texture(pic->width, pic->height, pic->rgba.data(), true, false);
        c.version = pic->version;
        c.source = pic;
        // One copy is enough: the GPU's. They are read back before it is released.
        dropRemakeable(pic->painter, pic->rgba);
        // Recorded after the drop, from what is really left: if the pixels are gone, the texture
        // is the remaining copy and releasePicture() has to read it back.
        c.holdsPixels = pic->rgba.empty();
        c.lastUsed = frame;
        return c.tex;
    }

    /// Deletes a picture's upload, first giving the picture back the pixels it dropped.
    static void releasePicture(CachedTexture& c) {
        // Reading back must come before the delete. It is skipped when the picture no longer
        // exists, and when its pixels have been filled in again meanwhile, so newer pixels aren't
        // overwritten by the old upload.
        if (const PictureRef src = c.source.lock(); src && c.holdsPixels && src->rgba.empty())
            src->rgba = gl::readTexture(c.tex, src->width, src->height);
        if (c.tex) glDeleteTextures(1, &c.tex);
        c.tex = 0;
    }

    // Finds or renders the bitmap of a text at this pixel size and outline width. Returns null
    // without a font. The pointer leads into the map: adding texts leaves it valid, but erasing
    // the entry, by evict() or a change of face, does not.
    const CachedTexture* textTexture(const TextWidget& t, int px, int outline) {
        if (!fontTried || fontRequest != requestedTextFace()) {
            // The game may ask for another face (its language's) after a first text.
            fontTried = true;
            // The request is stored even if opening fails, so a missing font isn't tried again for
            // each text, just when another face is asked for. Cached bitmaps show the old face, so
            // they all go.
            fontRequest = requestedTextFace();
            font = Font::open();
            for (auto& [key, c] : texts)
                if (c.tex) glDeleteTextures(1, &c.tex);
            texts.clear();
        }
        if (!font) return nullptr;
        auto byte = [](float v) { return std::to_string(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        // Holds what the bitmap depends on, such as "24|2|255,128,0|Go". The text comes last, so a
        // bar inside it can't be mistaken for a separator. Alpha is left out because texts are
        // rendered opaque and faded by the quad's colour: a fading label keeps using one texture.
        std::string key = std::to_string(px) + "|" + std::to_string(outline) + "|" + byte(t.color.r) + "," +
                          byte(t.color.g) + "," + byte(t.color.b) + "|" + t.text;
        auto it = texts.find(key);
        if (it == texts.end()) {
            TextBitmap bmp = font->render(t.text, px, {t.color.r, t.color.g, t.color.b, 1}, outline, kOutline);
            CachedTexture c;
            // An empty bitmap is cached as well, with tex 0, so that a text without visible glyphs
            // isn't rendered again in each frame.
            if (bmp.width > 0 && bmp.height > 0) {
                c.tex = gl::texture(bmp.width, bmp.height, bmp.rgba.data(), false, false);
                c.width = bmp.width;
                c.height = bmp.height;
            }
            it = texts.emplace(key, c).first;
        }
        it->second.lastUsed = frame;
        return &it->second;
    }

    // Runs every 30 frames, so entries outlive their limit a little: a text last drawn in frame
    // 100 is 80 frames old at 180 and stays, then goes at 210. Pictures get 600 frames, and go
    // sooner once their source has been destroyed.
    void evict() {
        // Texts that change every frame (the timer) would otherwise pile up.
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed > 90) {
                if (it->second.tex) glDeleteTextures(1, &it->second.tex);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = pictures.begin(); it != pictures.end();) {
            if (it->second.source.expired() || frame - it->second.lastUsed > 600) {
                releasePicture(it->second);
                it = pictures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Shrinks a rect to 94% about its centre: 100 x 50 at (0, 0) becomes 94 x 47 at (3, 1.5).
    static ScreenRect pressedRect(ScreenRect r) {
        const float k = 0.94f;
        return {r.x + r.w * (1 - k) * 0.5f, r.y + r.h * (1 - k) * 0.5f, r.w * k, r.h * k};
    }

    void drawImage(const ImageWidget& img, const UIItem& item) {
        Quad q;
        q.rect = item.rect;
        q.color = img.color;
        q.radius = img.cornerRadius * item.scale;
        q.tex = pictureTexture(img.picture);
        q.border = img.borderWidth * item.scale;
        q.borderColor = img.borderColor;
        // The shader blends the border with its own alpha, so a fading image has to pass its fade
        // on to the border.
        q.borderColor.a *= img.color.a;
        q.shade = img.shade;
        // A button on the same object changes how its image looks. Pressed is tested first, so a
        // button that is both pressed and disabled looks pressed.
        if (auto* b = img.gameObject().getComponent<Button>()) {
            if (b->pressed) {
                q.rect = pressedRect(q.rect);
                q.color = scaled(q.color, 0.8f);
            } else if (!b->interactable) {
                q.color.a *= 0.55f;
            }
        }
        quad(q);
    }

    void drawPlainButton(const Button& b, const UIItem& item) {
        // A button without a picture of its own still looks like one of ours.
        Quad q;
        q.rect = b.pressed ? pressedRect(item.rect) : item.rect;
        q.color = b.pressed ? scaled(kButtonWood, 0.8f) : kButtonWood;
        if (!b.interactable) q.color.a = 0.55f;
        q.radius = 18 * item.scale;
        q.border = 4 * item.scale;
        q.borderColor = kButtonEdge;
        q.shade = 0.35f;
        quad(q);
    }

    void drawSlider(const Slider& s, const UIItem& item) {
        float range = s.maxValue - s.minValue;
        // Equal limits would divide by zero, so they count as an empty bar. Values outside the
        // limits are clamped, and reversed limits work too: from 10 to 0, a value of 5 gives 0.5.
        float t = range != 0 ? std::clamp((s.value() - s.minValue) / range, 0.0f, 1.0f) : 0.0f;
        ScreenRect r = item.rect;
        float radius = r.h * 0.5f;
        float edge = std::max(2.0f, 3 * item.scale);
        Quad back;
        back.rect = r;
        back.color = s.backColor;
        back.radius = radius;
        back.border = edge;
        back.borderColor = kOutline;
        quad(back);
        if (t > 0) {
            Quad fill;
            float inset = edge + 1;
            float fullW = r.w - 2 * inset;
            float h = r.h - 2 * inset;
            // The fill is never narrower than it is high, so its round ends keep their shape at
            // low values. For a 200 x 30 bar at scale 1 the inset is 4, leaving 192 x 22: half
            // full is 96 wide, while 5% would be 9.6 and is widened to 22. If the bar is too thin
            // for its inset, h isn't positive and quad() drops the fill.
            fill.rect = {r.x + inset, r.y + inset, std::max(h, fullW * t), h};
            fill.color = s.fillColor;
            fill.radius = h * 0.5f;
            fill.shade = 0.5f;
            quad(fill);
            Quad gloss;  // a highlight along the top keeps the bar from reading flat
            gloss.rect = {fill.rect.x + h * 0.3f, fill.rect.y + h * 0.55f, std::max(0.0f, fill.rect.w - h * 0.6f),
                          h * 0.25f};
            gloss.color = {1, 1, 1, 0.28f};
            gloss.radius = h * 0.125f;
            quad(gloss);
        }
    }

    void drawText(const TextWidget& t, const UIItem& item) {
        if (t.text.empty() || t.color.a <= 0.001f) return;
        int px = std::max(6, int(std::lround(t.fontSize * item.scale)));
        // The outline grows with the text, at 7% of its size and at least one pixel: 24 px gives
        // 2, 10 px gives 1.
        int outline = t.outline ? std::max(1, int(std::lround(px * 0.07f))) : 0;
        const CachedTexture* c = textTexture(t, px, outline);
        if (!c || !c->tex) return;
        float w = float(c->width), h = float(c->height);
        // Long texts shrink to fit their rect rather than spill out of it.
        float fit = item.rect.w > 0 && w > item.rect.w * 1.02f ? item.rect.w * 1.02f / w : 1.0f;
        // Both sides shrink by one factor, so letters keep their proportions. A text 306 wide in a
        // rect of 200 may take 204, so it is scaled by 2/3. A rect without width turns the fitting
        // off.
        w *= fit;
        h *= fit;
        float x = item.rect.x + (item.rect.w - w) * 0.5f;
        if (t.align == TextAlign::Left) x = item.rect.x;
        if (t.align == TextAlign::Right) x = item.rect.x + item.rect.w - w;
        float y = item.rect.y + (item.rect.h - h) * 0.5f;
        Quad q;
        // A whole-pixel position lines the bitmap's texels up with the screen's, so unshrunk text
        // stays sharp.
        q.rect = {std::round(x), std::round(y), w, h};
        // White, because the text's colour is already in the bitmap and would otherwise be applied
        // twice.
        q.color = {1, 1, 1, t.color.a};
        q.tex = c->tex;
        // A label moves with its button, whether that sits on the same object or on the direct
        // parent; higher ancestors don't count.
        if (auto* b = t.gameObject().getComponent<Button>(); b && b->pressed) {
            q.rect = pressedRect(q.rect);
        } else if (t.gameObject().transform().parent()) {
            if (auto* pb = t.gameObject().transform().parent()->gameObject().getComponent<Button>(); pb && pb->pressed)
                q.rect = pressedRect(q.rect);
        }
        quad(q);
    }
};

// If the program fails to build, the remaining handles stay 0: ready() then reports false and
// draw() returns 0 without touching GL.
UIRenderer::UIRenderer(bool batch) : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.batch = batch;
    d.program = gl::program(kQuadVs, kQuadFs, "ui");
    if (!d.program) return;
    d.uScreen = glGetUniformLocation(d.program, "uScreen");
    d.uUv = glGetUniformLocation(d.program, "uUv");
    d.uTex = glGetUniformLocation(d.program, "uTex");
    // The unit quad in triangle strip order: bottom left, bottom right, top left, top right.
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &d.vao);
    glBindVertexArray(d.vao);
    glGenBuffers(1, &d.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &d.instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceVbo);
    // A divisor of 1 moves these attributes on once per quad instead of once per corner. Their
    // pointers are set in drawQuads(), since they differ from run to run.
    for (GLuint a = 1; a <= 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
}

UIRenderer::~UIRenderer() {
    Impl& d = *impl_;
    // Pictures can outlive the renderer, so those that gave up their pixels get them back here.
    for (auto& [k, c] : d.pictures) Impl::releasePicture(c);
    for (auto& [k, c] : d.texts)
        if (c.tex) glDeleteTextures(1, &c.tex);
    if (d.vbo) glDeleteBuffers(1, &d.vbo);
    if (d.instanceVbo) glDeleteBuffers(1, &d.instanceVbo);
    if (d.vao) glDeleteVertexArrays(1, &d.vao);
    if (d.program) glDeleteProgram(d.program);
}

bool UIRenderer::ready() const {
    return impl_->program != 0;
}

namespace {

bool pressedHere(const Widget& w) {
    if (auto* b = w.gameObject().getComponent<Button>()) return b->pressed;
    return false;
}

bool pressedAbove(const Widget& w) {
    const Transform* parent = w.gameObject().transform().parent();
    if (!parent) return false;
    auto* b = parent->gameObject().getComponent<Button>();
    return b && b->pressed;
}

}  // namespace

// Hashes what the widgets' look depends on, so an unchanged interface gives the same value again.
// A property newly used in drawing must be added here too, or a change to it would go unnoticed.
std::uint64_t UIRenderer::signature(const Scene& scene, int width, int height) const {
    render_detail::FrameHash d;
    d.add(width);
    d.add(height);
    for (const UIItem& item : collectWidgets(scene, {float(width), float(height)})) {
        const Widget* w = item.widget;
        d.add(w);
        d.add(item.rect);
        d.add(item.scale);
        if (auto* img = dynamic_cast<const ImageWidget*>(w)) {
            d.add(img->color);
            d.add(img->picture.get());
            // The version catches a picture repainted in place, whose address stays the same.
            d.add(img->picture ? img->picture->version : 0u);
            d.add(img->cornerRadius);
            d.add(img->borderWidth);
            d.add(img->borderColor);
            d.add(img->shade);
        } else if (auto* t = dynamic_cast<const TextWidget*>(w)) {
            d.add(t->text);
            d.add(t->fontSize);
            d.add(t->color);
            d.add(t->align);
            d.add(t->outline);
            // drawText() also shrinks a label when its parent button is pressed, so that state
            // belongs to the label's hash.
            d.add(pressedAbove(*t));
        } else if (auto* s = dynamic_cast<const Slider*>(w)) {
            d.add(s->value());
            d.add(s->minValue);
            d.add(s->maxValue);
            d.add(s->fillColor);
            d.add(s->backColor);
        }
        d.add(pressedHere(*w));
        if (auto* b = w->gameObject().getComponent<Button>()) d.add(b->interactable);
    }
    return d.value();
}

// Returns the number of draw calls made. The depth test and depth writes are left off and blending
// on, so whatever draws next must set the state it needs.
int UIRenderer::draw(const Scene& scene, int width, int height) {
    Impl& d = *impl_;
    if (!d.program) return 0;
    ++d.frame;
    d.calls = 0;
    d.screenW = float(width);
    d.screenH = float(height);
    auto items = collectWidgets(scene, {d.screenW, d.screenH});
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: a quad of alpha 0.5 over
    // 1 gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(d.program);
    glUniform2f(d.uScreen, d.screenW, d.screenH);
    glUniform4f(d.uUv, 0, 0, 1, 1);
    glUniform1i(d.uTex, 0);
    glBindVertexArray(d.vao);
    for (const UIItem& item : items) {
        Widget* w = item.widget;
        if (auto* img = dynamic_cast<ImageWidget*>(w))
            d.drawImage(*img, item);
        else if (auto* txt = dynamic_cast<TextWidget*>(w))
            d.drawText(*txt, item);
        else if (auto* sl = dynamic_cast<Slider*>(w))
            d.drawSlider(*sl, item);
        else if (auto* b = dynamic_cast<Button*>(w)) {
            // When the object has an image, that widget already draws the button's pressed and
            // disabled looks.
            if (!w->gameObject().getComponent<ImageWidget>()) d.drawPlainButton(*b, item);
        }
    }
    // Must run while the vertex array is bound, since it sets attribute pointers in it, and before
    // evict(), which may delete textures.
    d.drawQuads();
    glBindVertexArray(0);
    if (d.frame % 30 == 0) d.evict();
    return d.calls;
}

}  // namespace eng
