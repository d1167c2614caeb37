/*
 * Turns an AxeStyle into its two looks: axePicture paints the whole axe pixel by pixel from signed
 * distances, and axeHeadMesh extrudes a polygon outline into the 3D head. The picture takes the
 * head's form from headShape and towardsEdge, the mesh from profileOf. Each form is thus written
 * twice, and a change to one has to be repeated in the other to keep menu and level alike.
 */
#include "content/art/AxeArt.h"
#include <algorithm>
#include <cmath>
#include "content/art/Noise.h"
#include "content/art/Paint.h"

namespace art {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

// Projects the point onto the segment from a to b and takes r off the distance; clamping h makes
// the ends round. The two ends must differ, since the squared length is a divisor; axePicture
// keeps the handle at 0.4 of its full length or more.
float capsule(float px, float py, float ax, float ay, float bx, float by, float r) {
    const float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    const float h = std::clamp((pax * bax + pay * bay) / (bax * bax + bay * bay), 0.0f, 1.0f);
    const float dx = pax - bax * h, dy = pay - bay * h;
    return std::sqrt(dx * dx + dy * dy) - r;
}

float box(float a, float b, float a0, float a1, float b0, float b1) {
    return std::max(std::max(a0 - a, a - a1), std::max(b0 - b, b - b1));
}

float circle(float a, float b, float ca, float cb, float r) {
    return std::sqrt((a - ca) * (a - ca) + (b - cb) * (b - cb)) - r;
}

/// The head's outline in its own frame: `a` towards the edge, `b` up the handle, the eye at
/// the origin. Negative inside.
float headShape(HeadShape shape, float a, float b) {
    switch (shape) {
        case HeadShape::Hatchet: {
            // max intersects shapes and min joins them. The blade's half height grows with a, 0.06
            // + 0.06 = 0.12 at a = 0.1; -a cuts it off behind the eye and the circle rounds the
            // edge.
            const float bit = std::max(std::max(std::abs(b) - (0.06f + std::max(0.0f, a) * 0.6f), -a),
                                       circle(a, b, 0.0f, 0.0f, 0.22f));
            return std::min(bit, box(a, b, -0.15f, 0.02f, -0.055f, 0.055f));
        }
        case HeadShape::DoubleBit:
            return std::max(std::abs(b) - (0.06f + std::abs(a) * 0.72f), circle(std::abs(a), b, 0.0f, 0.0f, 0.28f));
        case HeadShape::Tomahawk: {
            const float blade = std::max(std::max(std::abs(b) - (0.035f + std::max(0.0f, a) * 0.38f), -a),
                                         circle(a, b, 0.0f, 0.0f, 0.3f));
            // The half height falls from 0.05 at the eye to 0 at a = -0.2. Beyond that the clamp
            // holds it at 0, so along b = 0 the value would stay 0 and the picture's dark outline
            // would run on as a line; the -a - 0.2 term below ends the spike.
            const float spike = std::max(std::abs(b) - 0.05f * std::clamp(1.0f + a / 0.2f, 0.0f, 1.0f), a);
            return std::min(blade, std::max(spike, -a - 0.2f));
        }
        case HeadShape::Cleaver:
            return box(a, b, -0.04f, 0.34f, -0.3f, 0.06f);
        case HeadShape::Bearded: {
            // Separate slopes above and below the eye: at a = 0.2 the head reaches 0.14 up but
            // 0.29 down.
            const float top = 0.06f + std::max(0.0f, a) * 0.4f, beard = 0.06f + std::max(0.0f, a) * 1.15f;
            const float h = b > 0 ? std::abs(b) - top : std::abs(b) - beard;
            return std::max(std::max(h, -a - 0.08f), circle(a, b, 0.02f, -0.06f, 0.34f));
        }
        case HeadShape::Bit:
        default:
            return std::max(std::max(std::abs(b) - (0.07f + std::max(0.0f, a) * 0.8f), -a - 0.08f),
                            circle(a, b, 0.02f, 0.0f, 0.3f));
    }
}

/// How far along the head towards its edge(s) a point lies, 0 (eye) to 1 (edge).
float towardsEdge(HeadShape shape, float a) {
    // The Cleaver's edge lies at a = 0.34, so it has its own reach. Only DoubleBit counts negative
    // a as progress; for the other shapes everything behind the eye clamps to 0.
    const float reach = shape == HeadShape::Cleaver ? 0.34f : 0.28f;
    return std::clamp((shape == HeadShape::DoubleBit ? std::abs(a) : a) / reach, 0.0f, 1.0f);
}

/// The head's outline in the mesh's (z, y) plane, around the eye at (0, 0.41).
std::vector<Vec2> profileOf(HeadShape shape) {
    // Each outline runs down at negative z, along the bottom and up at positive z. A new one has
    // to turn the same way, because axeHeadMesh takes the triangle order of its faces from it.
    switch (shape) {
        case HeadShape::Hatchet:
            return {{-0.16f, 0.45f}, {-0.16f, 0.37f}, {0.0f, 0.37f},  {0.15f, 0.29f}, {0.2f, 0.33f},
                    {0.22f, 0.41f},  {0.2f, 0.49f},   {0.15f, 0.53f}, {0.0f, 0.45f}};
        case HeadShape::DoubleBit:
            return {{0.0f, 0.45f}, {-0.16f, 0.56f}, {-0.24f, 0.5f}, {-0.26f, 0.41f}, {-0.24f, 0.32f}, {-0.16f, 0.26f},
                    {0.0f, 0.37f}, {0.16f, 0.26f},  {0.24f, 0.32f}, {0.26f, 0.41f},  {0.24f, 0.5f},   {0.16f, 0.56f}};
        case HeadShape::Tomahawk:
            return {{-0.22f, 0.41f}, {-0.02f, 0.37f}, {0.06f, 0.36f}, {0.24f, 0.3f},  {0.27f, 0.37f},
                    {0.27f, 0.45f},  {0.24f, 0.52f},  {0.06f, 0.46f}, {-0.02f, 0.45f}};
        case HeadShape::Cleaver:
            return {{-0.04f, 0.47f}, {-0.04f, 0.12f}, {0.34f, 0.12f}, {0.34f, 0.47f}};
        case HeadShape::Bearded:
            return {{-0.08f, 0.45f}, {-0.08f, 0.37f}, {0.04f, 0.36f}, {0.12f, 0.2f},  {0.2f, 0.14f},
                    {0.26f, 0.18f},  {0.29f, 0.32f},  {0.28f, 0.46f}, {0.22f, 0.56f}, {0.04f, 0.46f}};
        case HeadShape::Bit:
        default:
            return {{-0.1f, 0.45f}, {-0.1f, 0.35f}, {0.04f, 0.37f}, {0.19f, 0.24f}, {0.25f, 0.3f},
                    {0.28f, 0.4f},  {0.26f, 0.52f}, {0.2f, 0.58f},  {0.04f, 0.46f}};
    }
}

}  // namespace

eng::PictureRef axePicture(const AxeStyle& style) {
    return paintPicture("axe_icon_" + style.name, 64, 64, [style](float u, float v) {
        const float x = u, y = 1 - v;  // y up
        // Edges blend over 1.5 pixels to each side: smoothstep(aa, -aa, d) is 0 at d = aa, a half
        // on the outline and 1 at d = -aa.
        const float aa = 1.5f / 64.0f;
        // The handle runs from the bottom left towards the head at the top right.
        const float tx = 0.68f, ty = 0.84f;
        const float dx = 0.42f / 0.833f, dy = 0.72f / 0.833f;
        // The head end stays fixed and the length moves only the grip end: at 1 it lies at (0.26,
        // 0.12), at 0.5 at (0.47, 0.48).
        const float len = 0.833f * std::clamp(style.handleLength, 0.4f, 1.1f);
        const float handle = capsule(x, y, tx - dx * len, ty - dy * len, tx, ty, 0.055f);
        // Head frame: `a` across the handle to the left (the edge), `b` up along it.
        const float hx = x - (tx - dx * 0.12f), hy = y - (ty - dy * 0.12f);
        // A rotation without scaling, around an eye 0.12 down from the handle's tip, so head stays
        // in picture units and the same aa and outline width fit both parts.
        const float a = -hx * dy + hy * dx, b = hx * dx + hy * dy;
        const float head = headShape(style.shape, a, b);
        const float shape = std::min(handle, head);
        Color c{0, 0, 0, 0};
        // A dark outline first, so the picture reads on any backdrop.
        c = over(c, {0.18f, 0.1f, 0.05f, smoothstep(aa, -aa, shape - 0.035f)});
        const Color wood = mix(style.handleLight, style.handleDark, smoothstep(-0.03f, 0.03f, x - y + 0.1f));
        c = over(c, {wood.r, wood.g, wood.b, smoothstep(aa, -aa, handle)});
        Color steel = mix(style.steelDark, style.steelLight, smoothstep(0.1f, 0.8f, towardsEdge(style.shape, a)));
        // The honed edge: a bright band just inside the outline, towards the edge.
        const float rim = smoothstep(-0.05f, -0.015f, head) * smoothstep(0.3f, 0.7f, towardsEdge(style.shape, a));
        // The second factor of rim keeps the bright band off the eye and the back, where
        // towardsEdge is below 0.3.
        steel = mix(steel, Color{1, 1, 1, 1}, rim * 0.8f);
        c = over(c, {steel.r, steel.g, steel.b, smoothstep(aa, -aa, head)});
        return c;
    });
}

eng::MeshRef axeHeadMesh(const AxeStyle& style) {
    auto m = std::make_shared<eng::Mesh>();
    const std::vector<Vec2> profile = profileOf(style.shape);
    const int n = int(profile.size());
    const Vec2 eye{0.0f, 0.41f};
    const bool twoEdges = style.shape == HeadShape::DoubleBit;
    const float thick = style.shape == HeadShape::Cleaver ? 0.035f : 0.07f;
    float zMin = 0, zMax = 0, yMin = 1, yMax = 0;
    for (Vec2 p : profile) {
        zMin = std::min(zMin, p.x);
        zMax = std::max(zMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    // Thick at the eye, thin at the edge(s).
    auto half = [&](float z) {
        const float d = twoEdges ? std::abs(z) : z;
        // Half the thickness. A Bit at z = 0.16 gets 0.07 - 0.5 * 0.06 = 0.04; the Cleaver's edge
        // at 0.34 would come to about 0.004 and is held at 0.012.
        return d < 0.04f ? thick : std::max(0.012f, thick - (d - 0.04f) / 0.24f * (thick - 0.01f));
    };
    auto uvOf = [&](Vec2 p) {
        const float u = twoEdges ? std::abs(p.x) / zMax : (p.x - zMin) / (zMax - zMin);
        return eng::Vec2{u, 1 - (p.y - yMin) / (yMax - yMin)};
    };
    auto vert = [&](Vec3 p, Vec3 nrm, eng::Vec2 uv) {
        m->positions.push_back(p);
        m->normals.push_back(nrm.normalized());
        m->uvs.push_back(uv);
        return unsigned(m->positions.size() - 1);
    };
    // Both faces as fans from the eye.
    for (float side : {-1.0f, 1.0f}) {
        const unsigned centre = vert({side * half(eye.x), eye.y, eye.x}, {side, 0, 0}, uvOf(eye));
        std::vector<unsigned> ring;
        ring.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            ring.push_back(
                vert({side * half(profile[i].x), profile[i].y, profile[i].x}, {side, 0, 0}, uvOf(profile[i])));
        for (int i = 0; i < n; ++i) {
            // The order is reversed for the face at negative x, so both faces wind alike seen from
            // outside; % n closes the outline.
            const unsigned a = ring[i], b = ring[(i + 1) % n];
            if (side > 0)
                m->indices.insert(m->indices.end(), {centre, a, b});
            else
                m->indices.insert(m->indices.end(), {centre, b, a});
        }
    }
    // The rim between the faces.
    for (int i = 0; i < n; ++i) {
        const Vec2 p = profile[i], q = profile[(i + 1) % n];
        Vec3 nrm = Vec3{0, -(q.x - p.x), q.y - p.y}.normalized();
        if (dot(nrm, Vec3{0, (p.y + q.y) * 0.5f - eye.y, (p.x + q.x) * 0.5f - eye.x}) < 0) nrm = -nrm;
        const unsigned a = vert({-half(p.x), p.y, p.x}, nrm, uvOf(p));
        const unsigned b = vert({half(p.x), p.y, p.x}, nrm, uvOf(p));
        const unsigned c = vert({half(q.x), q.y, q.x}, nrm, uvOf(q));
        const unsigned d = vert({-half(q.x), q.y, q.x}, nrm, uvOf(q));
        m->indices.insert(m->indices.end(), {a, b, c, a, c, d});
    }
    m->name = "axe_head_" + style.name;
    m->version = 1;
    return m;
}

}  // namespace art
