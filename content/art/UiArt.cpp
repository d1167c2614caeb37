/*
 * Paints the interface's pictures from formulas: each painter turns a point u, v (v running down)
 * into a colour. Shapes are signed distances, negative inside, joined with min and cut with max,
 * and smoothstep turns a distance into soft edge coverage. Layers go on with over() from back to
 * front, so the order of those lines decides what hides what. The wood surfaces come from sines
 * bent by noise. Results sit in function-local statics, so later calls hand out the same shared
 * picture.
 */
#include "content/art/UiArt.h"
#include <functional>
#include <string>
#include "content/art/Noise.h"
#include "content/art/Paint.h"

namespace art {

namespace {

using eng::Color;

// Signed distance from p to the segment a-b minus a half width.
float capsule(float px, float py, float ax, float ay, float bx, float by, float r) {
    // h is the place of the nearest point along the segment, clamped so the ends come out round.
    // The ends must differ, as their squared distance is the divisor. For a = (0.12, -0.2), b =
    // (0.52, 0.2), r = 0.06, the point (0.32, 0) gives h = 0.5 and a distance of -0.06.
    float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    float h = std::clamp((pax * bax + pay * bay) / (bax * bax + bay * bay), 0.0f, 1.0f);
    float dx = pax - bax * h, dy = pay - bay * h;
    return std::sqrt(dx * dx + dy * dy) - r;
}

}  // namespace

// Negative inside, positive outside. At the centre with r = 0.92 and inner = 0.45 the nearest edge
// point is an inner corner, 0.92 * 0.45 away, so the result is about -0.414.
float starDistance(float x, float y, float r, float inner) {
    // Five-pointed star, point up: fold the plane into one tenth and measure to its edge.
    const float k1x = 0.809016994f, k1y = -0.587785252f;
    const float k2x = -k1x, k2y = k1y;
    x = std::abs(x);
    // Twice the positive part of the dot product, taken off along k1, mirrors points lying beyond
    // that fold line and leaves the others where they are. The k2 step does the same for the
    // mirrored line.
    float d = std::max(k1x * x + k1y * y, 0.0f) * 2;
    x -= d * k1x;
    y -= d * k1y;
    d = std::max(k2x * x + k2y * y, 0.0f) * 2;
    x -= d * k2x;
    y -= d * k2y;
    x = std::abs(x);
    // Puts the upper tip at the origin, so the edge can be measured as a segment starting at zero.
    y -= r;
    // Direction from the tip to the neighbouring inner corner for a star of radius 1. The real
    // edge is r times as long, which is why h is clamped to r and not to 1.
    const float bax = inner * -k1y, bay = inner * k1x - 1;
    const float h = std::clamp((x * bax + y * bay) / (bax * bax + bay * bay), 0.0f, r);
    const float dx = x - bax * h, dy = y - bay * h;
    // The sign of this cross product tells on which side of the edge the point lies.
    const float side = y * bax - x * bay;
    return std::sqrt(dx * dx + dy * dy) * (side > 0 ? 1.0f : -1.0f);
}

eng::PictureRef starPicture(bool earned) {
    auto painter = [](bool gold) {
        // Captured by value, because the returned painter outlives this call and its parameter.
        return [gold](float u, float v) {
            // The 0.06 moves the star's centre down to v = 0.53. The upper tip reaches 0.92 from
            // the centre but the lower ones only about 0.74, so a star centred on its middle would
            // look too high.
            const float x = u * 2 - 1, y = 1 - v * 2 + 0.06f;
            // One pixel in these units: the span of 2 covers 96 pixels. Edges therefore fade over
            // two pixels, from -aa to aa.
            const float aa = 2.0f / 96.0f;
            const float d = starDistance(x, y, 0.92f, 0.45f);
            Color c{0.25f, 0.12f, 0.04f, smoothstep(aa, -aa, d)};
            // Adding 0.09 to the distance shrinks the star by that much, so the dark layer below
            // stays visible as a rim.
            if (!gold) return over(c, {0.45f, 0.36f, 0.3f, 0.75f * smoothstep(aa, -aa, d + 0.09f)});
            // Gold lit from the top left, a bright ridge just inside the rim.
            const Color face =
                mix(Color{1.0f, 0.93f, 0.45f, 1}, Color{0.93f, 0.58f, 0.1f, 1}, smoothstep(0.6f, -0.7f, y - x * 0.3f));
            c = over(c, {face.r, face.g, face.b, smoothstep(aa, -aa, d + 0.09f)});
            // The first factor rises towards the rim and the second cuts off at d = -0.09, which
            // leaves a thin band just inside the dark edge.
            const float ridge = smoothstep(-0.2f, -0.09f, d) * smoothstep(aa, -aa, d + 0.09f);
            return over(c, {1, 1, 0.85f, ridge * smoothstep(-0.2f, 0.6f, y) * 0.6f});
        };
    };
    static auto on = paintPicture("star_on", 96, 96, painter(true));
    static auto off = paintPicture("star_off", 96, 96, painter(false));
    return earned ? on : off;
}

eng::PictureRef speakerPicture(bool on) {
    auto painter = [](bool sound) {
        return [sound](float u, float v) {
            const float x = u * 2 - 1, y = 1 - v * 2;
            const float aa = 2.0f / 128.0f;
            Color c{0, 0, 0, 0};
            const float r = std::sqrt(x * x + y * y);
            c = over(c, {0.16f, 0.09f, 0.04f, 0.8f * smoothstep(0.96f, 0.93f, r)});
            // The speaker: a box and its cone, pointing right.
            const float box = std::max(std::abs(x + 0.42f) - 0.12f, std::abs(y) - 0.16f);
            // The cone runs from x = -0.32 to -0.02 while its half height grows from 0.16 to 0.43.
            // It starts 0.02 inside the box, so no seam shows between them.
            const float cone = std::max(std::max(-(x + 0.32f), x + 0.02f), std::abs(y) - (0.16f + (x + 0.32f) * 0.9f));
            const float body = std::min(box, cone);
            c = over(c, {0.99f, 0.95f, 0.85f, smoothstep(aa, -aa, body)});
            if (sound) {
                for (float radius : {0.3f, 0.5f}) {
                    // A ring around (-0.05, 0): the distance to the circle, less half the line's
                    // thickness.
                    const float arc = std::abs(std::sqrt((x + 0.05f) * (x + 0.05f) + y * y) - radius) - 0.045f;
                    // Keeps only the part of the ring to the right of the cone; the height limit
                    // below then trims its ends, at 0.231 for the small ring and 0.385 for the
                    // large one.
                    const float within = std::max(arc, -(x - 0.05f) + std::abs(y) * 0.2f - 0.0f);
                    c = over(c, {0.99f, 0.95f, 0.85f,
                                 smoothstep(aa, -aa, std::max(within, std::abs(y) - 0.55f * radius * 1.4f))});
                }
            } else {
                // The strokes meet at (0.32, 0), clear of the cone, which ends at x = -0.02.
                const float cross = std::min(capsule(x, y, 0.12f, -0.2f, 0.52f, 0.2f, 0.06f),
                                             capsule(x, y, 0.12f, 0.2f, 0.52f, -0.2f, 0.06f));
                c = over(c, {0.86f, 0.2f, 0.14f, smoothstep(aa, -aa, cross)});
            }
            return c;
        };
    };
    static auto onPicture = paintPicture("speaker_on", 128, 128, painter(true));
    static auto offPicture = paintPicture("speaker_off", 128, 128, painter(false));
    return on ? onPicture : offPicture;
}

// Works in units of the whole picture, 0 to 1 on both axes, unlike the painters that span -1 to 1.
eng::PictureRef axeIcon() {
    static auto p = paintPicture("axe_icon", 64, 64, [](float u, float v) {
        float x = u, y = 1 - v;  // y up
        Color c{0, 0, 0, 0};
        const float aa = 1.5f / 64.0f;
        // Dark outline first, then handle and head, so the icon reads on any backdrop.
        float handle = capsule(x, y, 0.26f, 0.12f, 0.68f, 0.84f, 0.055f);
        // Head: a wedge across the top of the handle.
        float hx = x - 0.62f, hy = y - 0.74f;
        float ca = 0.866f, sa = -0.5f;  // the head turned with the handle
        // lx and ly are the head's own axes; the cutting edge lies towards negative lx.
        float lx = hx * ca - hy * sa, ly = hx * sa + hy * ca;
        // The half height grows towards the cutting edge: 0.09 at lx = 0, about 0.32 at lx =
        // -0.26.
        float flare = 0.09f + std::max(0.0f, -lx) * 0.9f;
        float head = std::max(std::abs(ly) - flare, std::max(lx - 0.1f, -lx - 0.26f));
        // Cutting with this circle rounds the blade's corners: at lx = -0.26 it allows a half
        // height of only about 0.17 where the flare alone would give 0.32.
        float edgeArc = std::sqrt((lx + 0.05f) * (lx + 0.05f) + ly * ly) - 0.27f;
        head = std::max(head, edgeArc);
        float shape = std::min(handle, head);
        c = over(c, {0.18f, 0.1f, 0.05f, smoothstep(aa, -aa, shape - 0.035f)});
        Color wood =
            mix(Color{1.0f, 0.86f, 0.62f, 1}, Color{0.86f, 0.62f, 0.36f, 1}, smoothstep(-0.05f, 0.05f, x - y + 0.1f));
        c = over(c, {wood.r, wood.g, wood.b, smoothstep(aa, -aa, handle)});
        Color steel = mix(Color{0.98f, 0.99f, 1.0f, 1}, Color{0.66f, 0.7f, 0.76f, 1}, smoothstep(-0.25f, 0.05f, lx));
        c = over(c, {steel.r, steel.g, steel.b, smoothstep(aa, -aa, head)});
        return c;
    });
    return p;
}

eng::PictureRef woodPanel() {
    static auto p = paintPicture("wood_panel", 256, 256, [](float u, float v) {
        float g = 0.5f + 0.5f * std::sin((v + fbm(u * 2, v * 8, 3, 31) * 0.08f) * 2 * eng::kPi * 10);
        // The power keeps the dark lines narrow: a middling g of 0.5 mixes in only 0.125 of the
        // darker tone.
        Color c = mix(Color{1.0f, 0.97f, 0.9f, 1}, Color{0.93f, 0.86f, 0.74f, 1}, std::pow(g, 3.0f));
        return shade(c, 0.96f + 0.06f * fbm(u * 30, v * 4, 2, 32));
    });
    return p;
}

eng::PictureRef woodButton() {
    static auto p = paintPicture("wood_button", 256, 96, [](float u, float v) {
        float g = 0.5f + 0.5f * std::sin((v * 0.4f + fbm(u * 3, v * 2, 3, 33) * 0.12f) * 2 * eng::kPi * 6);
        Color c = mix(Color{1, 1, 1, 1}, Color{0.84f, 0.8f, 0.76f, 1}, std::pow(g, 2.5f));
        // A lit top edge and a darker lower edge give the plank its bevel.
        c = shade(c, 1.08f - 0.2f * smoothstep(0.55f, 1.0f, v));
        return c;
    });
    return p;
}

// Paints a skull: a slightly flattened circle joined to a box for the jaw, over a copy grown by
// 0.1 that forms the dark outline.
eng::PictureRef bossBarFrame() {
    static auto p = paintPicture("boss_skull", 64, 64, [](float u, float v) {
        float x = u * 2 - 1, y = 1 - v * 2;
        const float aa = 2.0f / 64.0f;
        Color c{0, 0, 0, 0};
        float skull = std::sqrt(x * x + (y - 0.1f) * (y - 0.1f) * 1.2f) - 0.7f;
        float jaw = std::max(std::abs(x) - 0.38f, std::abs(y + 0.5f) - 0.25f);
        float shape = std::min(skull, jaw);
        c = over(c, {0.15f, 0.08f, 0.04f, smoothstep(aa, -aa, shape - 0.1f)});
        c = over(c, {0.98f, 0.94f, 0.84f, smoothstep(aa, -aa, shape)});
        for (float s : {-1.0f, 1.0f}) {
            float e = std::sqrt((x - 0.3f * s) * (x - 0.3f * s) + (y - 0.05f) * (y - 0.05f)) - 0.17f;
            c = over(c, {0.75f, 0.08f, 0.05f, smoothstep(aa, -aa, e)});
        }
        for (int k = -1; k <= 1; ++k) {
            // Dark gaps between the teeth at x = -0.2, 0 and 0.2, from y = -0.66 to -0.38, so they
            // stay within the jaw's -0.75 to -0.25.
            float t = std::max(std::abs(x - 0.2f * float(k)) - 0.035f, std::abs(y + 0.52f) - 0.14f);
            c = over(c, {0.15f, 0.08f, 0.04f, smoothstep(aa, -aa, t)});
        }
        return c;
    });
    return p;
}

eng::PictureRef roundBadge() {
    static auto p = paintPicture("round_badge", 128, 128, [](float u, float v) {
        float x = u * 2 - 1, y = 1 - v * 2;
        float r = std::sqrt(x * x + y * y);
        const float aa = 2.0f / 128.0f;
        Color c{0, 0, 0, 0};
        c = over(c, {0.3f, 0.16f, 0.06f, smoothstep(0.98f + aa, 0.98f - aa, r)});
        // About five and a half growth rings fit between the centre and the face's edge at 0.86;
        // the noise bends them out of true circles.
        float ring = 0.5f + 0.5f * std::sin(r * 40 + fbm(x * 3, y * 3, 2, 34) * 3);
        Color wood = mix(Color{0.86f, 0.58f, 0.3f, 1}, Color{0.7f, 0.44f, 0.2f, 1}, ring);
        wood = shade(wood, 1.05f + 0.15f * y);
        c = over(c, {wood.r, wood.g, wood.b, smoothstep(0.86f + aa, 0.86f - aa, r)});
        return c;
    });
    return p;
}

eng::PictureRef menuWall() {
    static auto p = paintPicture("menu_planks", 256, 456, [](float u, float v) {
        const float planks = 4;
        float pu = u * planks;
        // The whole part picks the plank and the rest is the place across it: u = 0.6 gives plank
        // 2 at 0.4. The plank number also seeds the noise, so the grain does not run on over a
        // seam.
        int plank = int(pu);
        float across = pu - float(plank);
        float grain = 0.5f + 0.5f * std::sin((v * 3 + fbm(u * 10, v * 3, 3, 40 + plank) * 2.5f) * 14.0f);
        eng::Color wood =
            mix(eng::Color{0.72f, 0.46f, 0.24f, 1}, eng::Color{0.56f, 0.33f, 0.15f, 1}, std::pow(grain, 2.0f));
        wood = shade(wood, 0.9f + 0.2f * hash2(plank, 7, 41));
        // Distance to the nearer plank edge, in plank widths; the darkening ends 0.05 from the
        // seam.
        float seam = std::min(across, 1 - across);
        wood = shade(wood, 0.55f + 0.45f * smoothstep(0.0f, 0.05f, seam));
        float dx = u - 0.5f, dy = v - 0.45f;
        // The min stops the darkening at a factor of 0.5, which the corners reach; the centre gets
        // 1.05.
        wood = shade(wood, 1.05f - 0.55f * std::min(1.0f, (dx * dx * 1.6f + dy * dy) * 1.8f));
        return wood;
    });
    return p;
}

}  // namespace art
