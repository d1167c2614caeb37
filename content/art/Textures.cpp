/*
 * Paints the game's surfaces as colour functions over (u, v): wood, bark, targets, bombs, a
 * barrel, walls, boss shields and axe parts. A public function gives its painter to paintTexture
 * once, through a function-local static, and later calls return the same texture. Round art maps
 * (u, v) through discPoint, then stacks layers in order, later ones covering earlier ones:
 * endGrain or boardWood lies under paintedRings, and crackMask goes over the hit variants. The
 * boss shields share one painter, paintBoss, driven by the rows of kBossLooks.
 */
#include "content/art/Textures.h"
#include <functional>
#include <string>
#include "content/art/Noise.h"
#include "content/art/Paint.h"

namespace art {

namespace {

using eng::Color;

const Color kEarlyWood = rgb(222, 176, 118);
const Color kLateWood = rgb(170, 110, 58);
const Color kBark = rgb(78, 52, 32);
const Color kPaintRed = rgb(200, 36, 30);
const Color kPaintCream = rgb(246, 236, 212);

// Disc coordinates: x right, y up, radius 1 at the texture's inscribed circle.
void discPoint(float u, float v, float& x, float& y) {
    // The flip in y matters because v runs down the rows: (0.5, 0.25) becomes (0, 0.5), above the
    // centre. Corners of the square reach a radius of about 1.41, so painters must give a colour
    // there too.
    x = u * 2 - 1;
    y = 1 - v * 2;
}

Color endGrain(float x, float y, int seed) {
    float r = std::sqrt(x * x + y * y);
    // Noise shifts the radius before the sine, so the nine rings per unit of radius wobble instead
    // of being perfect circles.
    float warp = fbm(x * 2.5f + 7, y * 2.5f, 3, seed) * 0.09f;
    float rings = 0.5f + 0.5f * std::sin((r + warp) * 2 * eng::kPi * 9.0f);
    // The power pushes middle values down, which leaves narrow dark rings between wide light ones.
    // The sine is moved into 0..1 first, since a negative base with a fractional power gives NaN.
    rings = std::pow(rings, 2.2f);
    Color c = mix(kEarlyWood, kLateWood, rings * 0.75f);
    // The noise changes fast with the angle and slowly with the radius, so the fibres read as
    // streaks running outwards.
    float fiber = fbm(std::atan2(y, x) * 30.0f, r * 4.0f, 3, seed + 5);
    c = shade(c, 0.9f + 0.2f * fiber);
    // A heartwood that reads darker and warmer towards the middle.
    c = mix(c, rgb(150, 92, 48), smoothstep(0.45f, 0.0f, r) * 0.25f);
    // Drying checks: a few thin radial cracks.
    float ang = std::atan2(y, x);
    for (int k = 0; k < 3; ++k) {
        float a0 = hash2(k, seed, 3) * 2 * eng::kPi;
        // The remainder gives the shortest signed turn to the crack, so one near the jump of atan2
        // is still found: an angle of -3.0 and a crack at 3.2 differ by -6.2, which becomes about
        // 0.08.
        float da = std::remainder(ang - a0, 2 * eng::kPi);
        float len = 0.25f + 0.4f * hash2(k, seed, 9);
        // The crack narrows to nothing at its tip: with len 0.5 and r 0.2 the half width is about
        // 0.0072. It is compared with the angle times r, an arc length, because a bare angle would
        // make the crack widen outwards.
        float w = 0.012f * (1 - r / (len + 0.001f));
        if (r > 0.08f && r < len && std::abs(da) * r < w) c = shade(c, 0.45f);
    }
    // Bark ring at the rim.
    float barkMix = smoothstep(0.9f, 0.94f, r + fbm(ang * 6, 1, 2, seed) * 0.03f);
    Color b = shade(kBark, 0.8f + 0.4f * fbm(ang * 40, r * 30, 2, seed + 11));
    c = mix(c, b, barkMix);
    // A darker ring just inside the bark; the factor 1 - barkMix keeps it from tinting the bark
    // itself.
    c = mix(c, shade(kLateWood, 0.7f), smoothstep(0.86f, 0.9f, r) * (1 - barkMix) * 0.6f);
    return c;
}

Color boardWood(float x, float y, int seed) {
    // Undoes discPoint, because planks and grain run along the square texture and not around its
    // centre.
    float u = x * 0.5f + 0.5f, v = 0.5f - y * 0.5f;
    float g = 0.5f + 0.5f * std::sin((v + fbm(u * 3, v * 10, 3, seed) * 0.06f) * 2 * eng::kPi * 12.0f);
    Color c = mix(rgb(218, 166, 106), rgb(168, 108, 58), std::pow(g, 3.0f) * 0.8f);
    c = shade(c, 0.88f + 0.2f * fbm(u * 40, v * 4, 3, seed + 1));
    // Distance to the nearer side of one of three planks, in plank heights: v = 0.34 gives 1.02, a
    // fraction of 0.02, so it lies just past a seam and is darkened.
    float seam = std::min(std::fmod(v * 3.0f, 1.0f), 1 - std::fmod(v * 3.0f, 1.0f));
    c = shade(c, 0.6f + 0.4f * smoothstep(0.0f, 0.04f, seam));
    float edge = std::min(1 - std::abs(x), 1 - std::abs(y));
    return shade(c, 0.55f + 0.45f * smoothstep(0.0f, 0.06f, edge));  // a dark frame
}

Color paintedRings(float x, float y, int seed, bool board = false) {
    float r = std::sqrt(x * x + y * y);
    // The wood is worked out before the bands because it serves twice: bare outside radius 0.84,
    // and showing through where the paint is worn.
    Color wood = board ? boardWood(x, y, seed) : endGrain(x, y, seed);
    if (r > 0.84f) return wood;
    // Bands from the outside in: red, cream, red, cream, red bullseye.
    const float edges[] = {0.84f, 0.67f, 0.5f, 0.33f, 0.17f};
    // The edges shrink, so the last one still larger than r wins: r = 0.4 is below 0.84, 0.67 and
    // 0.5 but not 0.33, which gives band 2, and even bands are red. The edges must stay in
    // descending order.
    int band = 0;
    for (int i = 0; i < 5; ++i)
        if (r < edges[i]) band = i;
    Color paint = band % 2 == 0 ? kPaintRed : kPaintCream;
    // The grain shows through the paint, and the paint is worn in patches.
    float grain = 0.5f + 0.5f * std::sin(r * 2 * eng::kPi * 9.0f);
    paint = shade(paint, 0.92f + 0.08f * grain);
    float wear = fbm(x * 6 + 3, y * 6, 4, seed + 21);
    // Worn patches let through at most 55 percent wood, so the band colours stay readable.
    float worn = smoothstep(0.7f, 0.78f, wear) * 0.55f;
    Color c = mix(paint, wood, worn);
    // Thin dark lines between the bands.
    for (float e : edges) c = mix(c, rgb(60, 28, 16), (1 - smoothstep(0.004f, 0.01f, std::abs(r - e))) * 0.8f);
    return c;
}

// Dark lines of a crack pattern: jagged rays from the centre plus rings of breaks.
float crackMask(float x, float y, int seed) {
    float r = std::sqrt(x * x + y * y);
    float ang = std::atan2(y, x);
    float m = 0;
    // The rays start from seven equal slices of the circle, and the hash moves each one within its
    // slice to break the regular spacing.
    for (int k = 0; k < 7; ++k) {
        float a0 = (float(k) + hash2(k, seed) * 0.6f) / 7.0f * 2 * eng::kPi;
        // This offset varies with the radius, which bends the ray as it runs out; k as the second
        // noise coordinate gives the rays different bends.
        float jag = (fbm(r * 9, float(k), 2, seed) - 0.5f) * 0.5f;
        float da = std::remainder(ang - a0 - jag * 0.4f, 2 * eng::kPi);
        float d = std::abs(da) * r;
        // Taking the maximum instead of a sum keeps the mask within 1 where rays meet.
        m = std::max(m, 1 - smoothstep(0.006f, 0.018f, d));
    }
    // Near the centre the arc distance to every ray shrinks to zero, which would fill a solid
    // spot, so the mask fades out there.
    return m * smoothstep(0.02f, 0.1f, r);
}

}  // namespace

eng::TextureRef plankWood() {
    static auto t = paintTexture("plank_wood", 256, [](float u, float v) {
        float d = fbm(u * 3, v * 10, 4, 2) * 0.35f;
        // Knots bend the grain around them.
        const float kx[] = {0.3f, 0.75f}, ky[] = {0.35f, 0.7f};
        float bend = 0;
        for (int i = 0; i < 2; ++i) {
            float dx = (u - kx[i]) * 2.5f, dy = v - ky[i];
            float q = std::exp(-(dx * dx + dy * dy) * 160.0f);
            // Grain is pushed one way above a knot and the other way below it, so the lines part
            // around it. At 0.05 straight below the centre q is about 0.67 and the bend about
            // 0.054, three quarters of one of the 14 grain periods.
            bend += q * 0.08f * (dy > 0 ? 1.0f : -1.0f);
        }
        float g = 0.5f + 0.5f * std::sin((v + d * 0.2f + bend) * 2 * eng::kPi * 14.0f);
        Color c = mix(rgb(214, 160, 102), rgb(160, 100, 52), std::pow(g, 3.0f) * 0.8f);
        c = shade(c, 0.88f + 0.22f * fbm(u * 40, v * 4, 3, 4));
        for (int i = 0; i < 2; ++i) {
            float dx = (u - kx[i]) * 2.5f, dy = v - ky[i];
            float rr = std::sqrt(dx * dx + dy * dy);
            float ring = 0.5f + 0.5f * std::sin(rr * 180.0f);
            // The knots go on after the grain so that they cover it; the blend leaves the wood
            // unchanged beyond a distance of 0.05.
            c = mix(c, mix(rgb(120, 70, 34), rgb(80, 44, 22), ring), smoothstep(0.05f, 0.02f, rr));
        }
        // Plank seams.
        float edge = std::min(std::fmod(v * 4.0f, 1.0f), 1 - std::fmod(v * 4.0f, 1.0f));
        c = shade(c, 0.55f + 0.45f * smoothstep(0.0f, 0.03f, edge));
        return c;
    });
    return t;
}

eng::TextureRef logSlice() {
    static auto t = paintTexture("log_slice", 256, [](float u, float v) {
        float x, y;
        discPoint(u, v, x, y);
        // Uses the same seed as targetFace, so both show the same grain.
        return endGrain(x, y, 1);
    });
    return t;
}

eng::TextureRef bark() {
    static auto t = paintTexture("bark", 128, [](float u, float v) {
        // Noise that varies eight times faster across u than along v draws the ridges out along v.
        float ridges = fbm(u * 24, v * 3, 4, 8);
        float deep = smoothstep(0.35f, 0.6f, ridges);
        Color c = mix(rgb(46, 30, 20), rgb(112, 80, 54), deep);
        return shade(c, 0.85f + 0.3f * fbm(u * 60, v * 20, 2, 9));
    });
    return t;
}

eng::TextureRef targetFace() {
    static auto t = paintTexture("target_face", 256, [](float u, float v) {
        float x, y;
        discPoint(u, v, x, y);
        return paintedRings(x, y, 1);
    });
    return t;
}

eng::TextureRef targetBoard() {
    static auto t = paintTexture("target_board", 256, [](float u, float v) {
        float x, y;
        discPoint(u, v, x, y);
        // The board wood is laid out over the square, so the corners outside the rings show framed
        // planks, not bark.
        return paintedRings(x, y, 2, true);
    });
    return t;
}

eng::TextureRef targetFaceHit() {
    static auto t = paintTexture("target_face_hit", 256, [](float u, float v) {
        float x, y;
        discPoint(u, v, x, y);
        // The seed must match the one in targetFace, or the grain and worn patches would jump when
        // one texture replaces the other.
        Color c = shade(paintedRings(x, y, 1), 0.62f);
        float r = std::sqrt(x * x + y * y);
        c = mix(c, rgb(40, 22, 12), smoothstep(0.35f, 0.0f, r) * 0.5f);  // bruised where the blade went in
        c = mix(c, rgb(24, 12, 6), crackMask(x, y, 4) * 0.9f);
        return c;
    });
    return t;
}

eng::TextureRef bombSkin() {
    static auto t = paintTexture("bomb_skin", 256, [](float u, float v) {
        Color iron = shade(rgb(34, 34, 40), 0.85f + 0.3f * fbm(u * 30, v * 30, 3, 12));
        float lat = v - 0.5f;
        // A band of red and black hazard stripes around the middle.
        if (std::abs(lat) < 0.13f) {
            // Sixteen whole stripe periods fit across u, so the pattern meets itself where u = 1
            // joins u = 0; the v term slants it.
            float s = std::fmod(u * 16.0f + v * 8.0f, 1.0f);
            Color stripe = s < 0.5f ? rgb(214, 30, 24) : rgb(20, 18, 18);
            float edge = smoothstep(0.13f, 0.12f, std::abs(lat));
            iron = mix(iron, stripe, edge);
            iron = mix(iron, rgb(240, 200, 60), (1 - smoothstep(0.004f, 0.012f, std::abs(std::abs(lat) - 0.125f))));
        }
        // A red pole cap.
        if (v < 0.16f) iron = mix(iron, rgb(190, 26, 20), smoothstep(0.16f, 0.12f, v));
        return iron;
    });
    return t;
}

eng::TextureRef bombSkinHit() {
    static auto t = paintTexture("bomb_skin_hit", 256, [](float u, float v) {
        Color c = shade(rgb(26, 20, 18), 0.7f + 0.5f * fbm(u * 20, v * 20, 4, 13));
        float x = u * 2 - 1, y = v * 2 - 1;
        // Scaling the coordinates by 1.4 shrinks the crack pattern around the middle of the
        // texture.
        float m = crackMask(x * 1.4f, y * 1.4f, 7);
        c = mix(c, rgb(255, 140, 30), m);
        return c;
    });
    return t;
}

namespace {
// A sphere lit from the upper left, as a flat picture: x, y in the disc, radius 1.
Color bombAt(float x, float y, bool hit) {
    float r2 = x * x + y * y;
    if (r2 > 1) return rgb(20, 18, 18);
    // Height of the unit sphere above the disc, which makes (x, y, z) the surface normal. The
    // early return above keeps the square root's argument from going negative.
    float z = std::sqrt(1 - r2);
    // The light direction (-0.45, 0.55, 0.7) is very nearly of unit length, so this is a plain
    // cosine, cut to zero on the side turned away. The disc's centre gets 0.7.
    float ndl = std::max(0.0f, x * -0.45f + y * 0.55f + z * 0.7f);
    Color base = rgb(36, 36, 44);
    // Hazard band around the middle, bent with the sphere.
    float band = y / std::max(0.2f, z * 0.35f + 0.65f);
    if (std::abs(band) < 0.22f) {
        // Adding 10 keeps the argument positive; fmod keeps the sign of its input, and a negative
        // result would count as red throughout.
        float s = std::fmod((x + band * 0.6f) * 5.0f + 10.0f, 1.0f);
        base = s < 0.5f ? rgb(214, 32, 24) : rgb(24, 20, 20);
        if (std::abs(std::abs(band) - 0.21f) < 0.012f) base = rgb(240, 200, 60);
    }
    Color c = shade(base, 0.35f + 0.85f * ndl);
    if (hit) {
        c = shade(c, 0.45f);
        // Cracks are mixed in after the shading, so they keep their full orange on the dark side
        // and seem to glow.
        c = mix(c, rgb(255, 140, 30), crackMask(x, y, 7));
    } else {
        float hx = x + 0.38f, hy = y - 0.42f;
        c = mix(c, rgb(255, 255, 255), std::exp(-(hx * hx + hy * hy) * 40.0f) * 0.85f);  // glossy highlight
    }
    float edge = smoothstep(0.9f, 1.0f, std::sqrt(r2));
    return mix(c, rgb(12, 10, 10), edge * 0.6f);
}
}  // namespace

eng::TextureRef bombFace() {
    static auto t = paintTexture("bomb_face", 256, [](float u, float v) {
        float x, y;
        discPoint(u, v, x, y);
        return bombAt(x, y, false);
    });
    return t;
}

eng::TextureRef bombFaceHit() {
    static auto t = paintTexture("bomb_face_hit", 256, [](float u, float v) {
        float x, y;
        discPoint(u, v, x, y);
        return bombAt(x, y, true);
    });
    return t;
}

eng::TextureRef barrel() {
    static auto t = paintTexture("barrel", 256, [](float u, float v) {
        float x = u * 2 - 1;
        float curve = std::sqrt(std::max(0.0f, 1 - x * x * 0.8f));
        Color c = shade(rgb(196, 52, 30), 0.55f + 0.5f * curve);
        c = shade(c, 0.9f + 0.15f * fbm(u * 30, v * 6, 3, 18));
        // Iron hoops and a hazard band in the middle.
        for (float hoop : {0.12f, 0.88f})
            if (std::abs(v - hoop) < 0.035f) c = shade(rgb(90, 90, 98), 0.6f + 0.5f * curve);
        if (std::abs(v - 0.5f) < 0.12f) {
            float s = std::fmod(u * 6 + v * 3, 1.0f);
            c = shade(s < 0.5f ? rgb(250, 200, 40) : rgb(24, 20, 20), 0.6f + 0.45f * curve);
        }
        return c;
    });
    return t;
}

eng::TextureRef stoneWall() {
    static auto t = paintTexture("stone_wall", 256, [](float u, float v) {
        const float rows = 8, cols = 4;
        float row = std::floor(v * rows);
        // Odd rows move by half a stone, which staggers the upright joints.
        float uu = u * cols + (int(row) % 2 ? 0.5f : 0.0f);
        float col = std::floor(uu);
        float fx = uu - col, fy = v * rows - row;
        // Distance to the nearest joint in texture units. The part along u is doubled, so upright
        // joints come out half as thick: an edge of 0.006 lies 0.003 from a joint in u but 0.006
        // in v.
        float edge = std::min(std::min(fx, 1 - fx) / cols * 2, std::min(fy, 1 - fy) / rows);
        // Hashing the stone's column and row gives one tone to the whole stone.
        float tone = 0.75f + 0.35f * hash2(int(col), int(row), 5);
        Color stone = shade(rgb(150, 146, 138), tone * (0.85f + 0.3f * fbm(u * 24, v * 24, 4, 6)));
        stone = mix(stone, rgb(110, 120, 96), smoothstep(0.6f, 0.8f, fbm(u * 8, v * 8, 3, 7)) * 0.35f);  // moss
        Color mortar = rgb(196, 188, 170);
        float m = smoothstep(0.006f, 0.014f, edge);
        Color c = mix(mortar, stone, m);
        return shade(c, 0.8f + 0.2f * smoothstep(0.0f, 0.05f, edge));  // bevel
    });
    return t;
}

eng::TextureRef metalWall() {
    static auto t = paintTexture("metal_wall", 256, [](float u, float v) {
        float fx = std::fmod(u * 2, 1.0f), fy = std::fmod(v * 2, 1.0f);
        float edge = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
        Color c = shade(rgb(128, 136, 146), 0.85f + 0.25f * fbm(u * 4, v * 90, 3, 14));
        c = shade(c, 0.6f + 0.4f * smoothstep(0.0f, 0.025f, edge));
        // Rivets near the plate corners.
        float rx = std::min(fx, 1 - fx) - 0.06f, ry = std::min(fy, 1 - fy) - 0.06f;
        float rr = std::sqrt(rx * rx + ry * ry);
        if (rr < 0.022f) c = mix(rgb(190, 196, 204), rgb(70, 74, 80), smoothstep(0.0f, 0.022f, rr + rx * 0.3f));
        return c;
    });
    return t;
}

namespace {
/// How one boss's shield looks: its wood, its rim, its eyes, brows and mouth.
struct BossLook {
    float woodShade;  ///< light of the wood (1: as cut)
    // The alpha is the strength of the tint, not transparency: 0 leaves the wood as it is.
    Color woodTint;   ///< mixed into the wood
    Color rim;        ///< the band around the face
    // Colours of the eye's middle and of its outer part.
    Color eyeHot, eyeCold;
    int eyes;          ///< 1 (one great eye) or 2
    float eyeW, eyeH;  ///< half sizes of an eye
    int brows;         ///< 0 none, 1 angry, 2 heavy and straight, 3 raised
    int mouth;         ///< 0 jagged grin, 1 two fangs, 2 a roaring O, 3 stitched, 4 a moustache and teeth
    bool moss;         ///< green moss creeping in from the rim
    bool crown;        ///< gold points above the brows
};

// The position in this table is the number bossFace takes, and the first row is the default face.
// Rows are filled by position, so they must follow the field order of BossLook; inserting a row
// renumbers those after it.
const BossLook kBossLooks[] = {
    {0.85f,
     {0.5f, 0.3f, 0.15f, 0},
     rgb(92, 96, 104),
     rgb(255, 220, 80),
     rgb(200, 20, 10),
     2,
     0.14f,
     0.09f,
     1,
     0,
     false,
     false},
    {0.9f,
     {0.45f, 0.5f, 0.2f, 0.25f},
     rgb(70, 96, 60),
     rgb(230, 255, 140),
     rgb(40, 150, 30),
     2,
     0.12f,
     0.1f,
     3,
     1,
     true,
     false},
    {0.75f,
     {0.35f, 0.2f, 0.1f, 0.3f},
     rgb(128, 84, 40),
     rgb(255, 200, 90),
     rgb(210, 90, 10),
     2,
     0.15f,
     0.06f,
     2,
     3,
     false,
     false},
    {0.8f,
     {0.2f, 0.2f, 0.25f, 0.35f},
     rgb(60, 60, 70),
     rgb(255, 160, 60),
     rgb(220, 40, 0),
     2,
     0.13f,
     0.12f,
     1,
     2,
     false,
     false},
    {0.7f,
     {0.5f, 0.52f, 0.58f, 0.45f},
     rgb(150, 156, 168),
     rgb(180, 230, 255),
     rgb(20, 90, 220),
     2,
     0.16f,
     0.05f,
     2,
     0,
     false,
     false},
    {0.85f,
     {0.25f, 0.35f, 0.15f, 0.35f},
     rgb(84, 62, 40),
     rgb(255, 240, 120),
     rgb(160, 200, 20),
     1,
     0.2f,
     0.16f,
     1,
     1,
     true,
     false},
    {0.65f,
     {0.45f, 0.22f, 0.12f, 0.4f},
     rgb(110, 40, 30),
     rgb(255, 210, 120),
     rgb(230, 60, 20),
     2,
     0.12f,
     0.11f,
     2,
     4,
     false,
     false},
    {0.8f,
     {0.3f, 0.3f, 0.35f, 0.3f},
     rgb(40, 44, 52),
     rgb(255, 120, 255),
     rgb(140, 20, 200),
     2,
     0.14f,
     0.08f,
     1,
     3,
     false,
     false},
    {0.75f,
     {0.6f, 0.25f, 0.1f, 0.35f},
     rgb(170, 110, 40),
     rgb(255, 255, 180),
     rgb(255, 120, 0),
     1,
     0.22f,
     0.12f,
     2,
     2,
     false,
     false},
    {0.95f,
     {0.55f, 0.42f, 0.2f, 0.25f},
     rgb(212, 168, 60),
     rgb(255, 250, 200),
     rgb(240, 160, 20),
     2,
     0.14f,
     0.09f,
     1,
     4,
     false,
     true},
};

Color paintBoss(const BossLook& k, float u, float v) {
    float x, y;
    discPoint(u, v, x, y);
    const float r = std::sqrt(x * x + y * y);
    Color c = mix(shade(endGrain(x * 0.9f, y * 0.9f, 3), k.woodShade), k.woodTint, k.woodTint.a);
    if (k.moss) {
        // Noise added to the radius makes the moss end in a ragged line rather than a circle.
        const float m = smoothstep(0.55f, 0.8f, r + 0.25f * fbm(x * 4, y * 4, 3, 61));
        c = mix(c, mix(rgb(70, 110, 40), rgb(120, 160, 60), fbm(x * 12, y * 12, 2, 62)), m * 0.85f);
    }
    // The rim with rivets.
    if (r > 0.82f) {
        const float ang = std::atan2(y, x);
        c = shade(k.rim, 0.8f + 0.3f * fbm(ang * 10, r * 40, 3, 15));
        // The angle is folded into sixteen equal sectors and turned into an arc length at radius
        // 0.91, so one test draws sixteen rivets of radius 0.03.
        const float rv = std::remainder(ang, 2 * eng::kPi / 16) * 0.91f;
        const float dr = r - 0.91f;
        if (rv * rv + dr * dr < 0.0009f) c = mix(k.rim, rgb(255, 255, 255), 0.6f);
        c = shade(c, 0.7f + 0.3f * smoothstep(0.82f, 0.86f, r));
    }
    // Draws a carved line into c, given the distance d from its middle: dark up to half of w,
    // fading out at w, with a light lip around w. The lip is mixed in second so that it shows over
    // the fading dark.
    auto groove = [&](float d, float w) {
        c = mix(c, rgb(48, 24, 12), 1 - smoothstep(w * 0.5f, w, d));
        c = mix(c, rgb(236, 190, 130), (1 - smoothstep(0.0f, w * 0.4f, std::abs(d - w))) * 0.5f);
    };
    for (int s = -1; s <= 1; s += 2) {
        // Mirroring x lets one brow formula serve both sides. The angry brow climbs outwards, from
        // y = 0.22 at bx = 0.08 to 0.52 at 0.58; the raised one falls outwards.
        const float bx = x * float(s);
        if (k.brows == 1 && bx > 0.08f && bx < 0.58f) groove(std::abs((y - 0.36f) - (bx - 0.32f) * 0.6f), 0.075f);
        if (k.brows == 2 && bx > 0.1f && bx < 0.56f) groove(std::abs(y - 0.34f), 0.09f);
        if (k.brows == 3 && bx > 0.1f && bx < 0.56f) groove(std::abs((y - 0.38f) + (bx - 0.32f) * 0.5f), 0.06f);
    }
    if (k.crown) {
        // Three gold points over the brows.
        const float px = std::abs(std::fmod(x * 3.0f + 4.5f, 1.0f) - 0.5f);
        // Here px is 0 at x = 0 and a third to either side, where the points reach 0.72. Halfway
        // between them the limit drops to 0.47, below the base at 0.48, so the points stand apart.
        if (std::abs(x) < 0.5f && y > 0.48f && y < 0.72f - px * 0.5f)
            c = mix(rgb(255, 214, 90), rgb(200, 140, 30), (y - 0.48f) * 3);
    }
    const float eyeY = 0.16f;
    for (int s = -1; s <= 1; s += 2) {
        // A single eye is drawn in the first pass, centred; a second pass would carve its outline
        // twice.
        if (k.eyes == 1 && s > 0) break;
        const float cx = k.eyes == 1 ? 0.0f : 0.3f * float(s);
        const float ex = (x - cx) / k.eyeW, ey = (y - eyeY) / k.eyeH;
        // Scaled by the half sizes, the eye's outline lies at e = 1 whatever its shape.
        const float e = std::sqrt(ex * ex + ey * ey);
        if (e < 1.0f)
            c = mix(k.eyeHot, k.eyeCold, smoothstep(0.1f, 0.8f, e));
        else
            groove((e - 1.0f) * 0.09f, 0.04f);
    }
    // Mouth coordinates: mx runs from -1 to 1 across the mouth's width, and my is 0 at its middle
    // height, y = -0.32.
    const float mx = x / 0.5f, my = y + 0.32f;
    // Leaves early beside the mouth, so a layer meant for the whole face has to be painted before
    // this point.
    if (std::abs(mx) >= 1) return c;
    switch (k.mouth) {
        case 1: {  // a straight mouth with two fangs
            if (std::abs(my) < 0.05f) c = rgb(40, 12, 8);
            // The fang's half width shrinks from 0.09 at my = 0 to zero at my = -0.15, giving a
            // point.
            for (float fx : {-0.45f, 0.45f})
                if (std::abs(mx - fx) < 0.12f - (0.05f - my) * 0.6f && my < 0.0f && my > -0.16f) c = rgb(240, 226, 196);
            break;
        }
        case 2: {  // a roaring O
            const float o = std::sqrt(mx * mx * 0.6f + (my + 0.02f) * (my + 0.02f) * 18.0f);
            if (o < 0.55f) c = o < 0.35f ? rgb(90, 10, 6) : rgb(40, 12, 8);
            break;
        }
        case 3: {  // stitched shut
            if (std::abs(my) < 0.025f) c = rgb(40, 12, 8);
            if (std::abs(std::fmod(mx * 5 + 10, 1.0f) - 0.5f) < 0.08f && std::abs(my) < 0.09f) c = rgb(220, 200, 160);
            break;
        }
        case 4: {  // a moustache over a row of teeth
            const float curve = 0.12f * mx * mx;
            // The moustache thins from 0.09 in the middle to about 0.016 at its ends.
            if (my > 0.05f + curve * 0.4f && my < 0.14f + curve * 0.2f - std::abs(mx) * 0.05f)
                c = rgb(60, 34, 18);
            else if (my < 0.04f && my > -0.08f) {
                const float tooth = std::abs(std::fmod(mx * 5 + 10, 1.0f) - 0.5f);
                c = tooth < 0.42f ? rgb(240, 226, 196) : rgb(40, 12, 8);
            }
            break;
        }
        default: {  // the jagged grin
            const float curve = 0.1f * mx * mx;
            // Both lips rise towards the corners, the lower one faster, so the mouth narrows from
            // 0.18 to 0.12.
            const float top = 0.08f + curve, bottom = -0.1f + curve * 1.6f;
            if (my < top && my > bottom) {
                const float tooth = std::abs(std::fmod(mx * 4 + 8, 1.0f) - 0.5f);
                // Triangular teeth from both lips: where tooth is 0 they reach 0.12 down and 0.1
                // up, and at 0.5 they vanish, leaving dark gaps.
                const bool fang = (my > top - 0.12f * (0.5f - tooth) * 2) || (my < bottom + 0.1f * (0.5f - tooth) * 2);
                c = fang ? rgb(240, 226, 196) : rgb(40, 12, 8);
            }
            break;
        }
    }
    return c;
}
}  // namespace

int bossLookCount() {
    return int(std::size(kBossLooks));
}

eng::TextureRef bossFace(int which) {
    static std::vector<eng::TextureRef> made = [] {
        std::vector<eng::TextureRef> out;
        // The painter captures its own copy of the look. The names count from 1, while the indices
        // count from 0.
        for (const BossLook& k : kBossLooks)
            out.push_back(paintTexture("boss_face_" + std::to_string(out.size() + 1), 256,
                                       [k](float u, float v) { return paintBoss(k, u, v); }));
        return out;
    }();
    const int n = int(made.size());
    // Wraps any number into the table, negatives included: with ten looks, 12 gives 2, and -1
    // gives -1, then 9. The inner remainder alone would stay negative.
    return made[std::size_t(((which % n) + n) % n)];
}

eng::TextureRef bossFace() {
    return bossFace(0);
}

eng::TextureRef steel() {
    static auto t = paintTexture("steel", 128, [](float u, float v) {
        // Noise far finer along v than along u gives brushed streaks that run along u.
        Color c = shade(rgb(150, 156, 166), 0.85f + 0.2f * fbm(u * 6, v * 120, 3, 16));
        c = mix(c, rgb(232, 238, 246), smoothstep(0.8f, 0.95f, u));  // the honed edge
        c = mix(c, rgb(70, 72, 80), smoothstep(0.2f, 0.0f, u) * 0.6f);
        return c;
    });
    return t;
}

eng::TextureRef axeHandle() {
    static auto t = paintTexture("axe_handle", 128, [](float u, float v) {
        float g = 0.5f + 0.5f * std::sin((u + fbm(u * 2, v * 6, 3, 17) * 0.3f) * 2 * eng::kPi * 6);
        Color c = mix(rgb(228, 184, 124), rgb(184, 128, 72), std::pow(g, 3.0f));
        if (v > 0.72f) {  // leather wrap where the hand holds it
            float wrap = std::fmod((v + u * 0.25f) * 22.0f, 1.0f);
            // Two opposed ramps multiplied darken both sides of a turn and leave its middle light,
            // so the strap looks rounded.
            c = shade(rgb(96, 50, 30), 0.7f + 0.4f * smoothstep(0.0f, 0.5f, wrap) * smoothstep(1.0f, 0.6f, wrap));
        }
        return c;
    });
    return t;
}

}  // namespace art
