/*
 * Generates solids as triangle lists: a Builder gathers vertices and indices, and done() names the
 * mesh and hands it over. disc and discWedges share sector(), sphere and sphereSegments share
 * sphereBand(), so a whole body and its pieces have the same geometry and texture mapping. Pieces
 * are built in the whole body's frame and only then moved by recentre, which leaves their normals
 * and texture coordinates as they were. Surfaces that meet at a hard edge get separate vertices,
 * because a vertex carries one normal and one uv.
 */
#include "content/art/Meshes.h"
#include <cmath>
#include <string>

namespace art {

namespace {

using eng::Vec2;
using eng::Vec3;
constexpr float kTau = 2 * eng::kPi;

// Collects a single mesh. vert returns the index that tri and quad expect. done returns the same
// shared mesh the Builder holds, so adding to the Builder afterwards would still change the
// finished mesh.
struct Builder {
    std::shared_ptr<eng::Mesh> m = std::make_shared<eng::Mesh>();
    unsigned vert(Vec3 p, Vec3 n, Vec2 uv) {
        m->positions.push_back(p);
        m->normals.push_back(n.normalized());
        m->uvs.push_back(uv);
        return unsigned(m->positions.size() - 1);
    }
    void tri(unsigned a, unsigned b, unsigned c) { m->indices.insert(m->indices.end(), {a, b, c}); }
    void quad(unsigned a, unsigned b, unsigned c, unsigned d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    // A flat polygon face (convex or star-shaped from its first point's fan).
    void flat(const std::vector<Vec3>& pts, const std::vector<Vec2>& uvs, Vec3 n) {
        // uvs needs an entry for each point. Four points give the triangles (0, 1, 2) and (0, 2,
        // 3); fewer than three give none. Counting from first lets a face join a Builder that
        // already holds others.
        unsigned first = unsigned(m->positions.size());
        for (std::size_t i = 0; i < pts.size(); ++i) vert(pts[i], n, uvs[i]);
        for (unsigned i = 1; i + 1 < pts.size(); ++i) tri(first, first + i, first + i + 1);
    }
    eng::MeshRef done(const std::string& name) {
        m->name = name;
        m->version = 1;
        return m;
    }
};

// Maps the disc's bounding square onto the texture, v growing downwards: with radius 1, (1, 0)
// becomes (1, 0.5) and the top (0, 1) becomes (0.5, 0). The coordinates are those of the uncut
// disc, so each wedge gets its own part of one picture.
Vec2 discUv(float x, float y, float radius) {
    return {0.5f + x / (2 * radius), 0.5f - y / (2 * radius)};
}

// Moves every vertex by -c and returns the half extents of the result.
Vec3 recentre(eng::Mesh& m, Vec3 c) {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (Vec3& p : m.positions) {
        p -= c;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // Measured from the new origin, not as half the width: a mesh from -0.2 to 0.5 gives 0.5, so a
    // box centred on the piece covers it even when it is lopsided.
    return {std::max(std::abs(lo.x), std::abs(hi.x)), std::max(std::abs(lo.y), std::abs(hi.y)),
            std::max(std::abs(lo.z), std::abs(hi.z))};
}

// One sector of a disc from angle a0 to a1 (radians); a full turn builds a whole disc.
void sector(Builder& b, float radius, float thickness, float a0, float a1, int steps, bool cuts) {
    float zf = -thickness * 0.5f, zb = thickness * 0.5f;
    // The rim samples the bark ring near the texture's edge.
    const float rimUv = 0.965f;
    std::vector<Vec3> front{{0, 0, zf}}, back{{0, 0, zb}};
    std::vector<Vec2> fuv{discUv(0, 0, radius)}, buv{discUv(0, 0, radius)};
    // The front runs from a1 down to a0 and the back from a0 up to a1, so each fan winds the same
    // way seen from its own side. Both end angles are included, which closes the fan on a full
    // turn.
    for (int i = steps; i >= 0; --i) {
        float a = a0 + (a1 - a0) * float(i) / float(steps);
        float x = std::cos(a) * radius, y = std::sin(a) * radius;
        front.push_back({x, y, zf});
        fuv.push_back(discUv(x, y, radius));
    }
    for (int i = 0; i <= steps; ++i) {
        float a = a0 + (a1 - a0) * float(i) / float(steps);
        float x = std::cos(a) * radius, y = std::sin(a) * radius;
        back.push_back({x, y, zb});
        // x is mirrored because this face is seen from behind; otherwise the picture would appear
        // reversed there.
        buv.push_back(discUv(-x, y, radius));
    }
    b.flat(front, fuv, {0, 0, -1});
    b.flat(back, buv, {0, 0, 1});
    for (int i = 0; i < steps; ++i) {
        float s0 = a0 + (a1 - a0) * float(i) / float(steps), s1 = a0 + (a1 - a0) * float(i + 1) / float(steps);
        Vec3 n0{std::cos(s0), std::sin(s0), 0}, n1{std::cos(s1), std::sin(s1), 0};
        // Both edges of the rim share t0 and t1, so the bark's colour runs straight across the
        // thickness. At angle 0, u is 0.5 + 0.965 / 2 = 0.9825.
        Vec2 t0 = discUv(n0.x * rimUv * radius, n0.y * rimUv * radius, radius);
        Vec2 t1 = discUv(n1.x * rimUv * radius, n1.y * rimUv * radius, radius);
        unsigned a = b.vert(n0 * radius + Vec3{0, 0, zf}, n0, t0);
        unsigned c = b.vert(n1 * radius + Vec3{0, 0, zf}, n1, t1);
        unsigned d = b.vert(n1 * radius + Vec3{0, 0, zb}, n1, t1);
        unsigned e = b.vert(n0 * radius + Vec3{0, 0, zb}, n0, t0);
        b.quad(a, c, d, e);
    }
    if (!cuts) return;
    // The two cut faces show bare wood: the unpainted band just inside the bark.
    for (float a : {a0, a1}) {
        Vec3 dir{std::cos(a), std::sin(a), 0};
        // Points out of the wedge: at a0 = 0 it is (0, -1, 0), at a1 = 90 degrees (-1, 0, 0). The
        // exact comparison works because a is a copy of a0 or a1.
        Vec3 n = a == a0 ? Vec3{std::sin(a), -std::cos(a), 0} : Vec3{-std::sin(a), std::cos(a), 0};
        Vec2 inner = discUv(dir.x * radius * 0.855f, dir.y * radius * 0.855f, radius);
        Vec2 outer = discUv(dir.x * radius * 0.885f, dir.y * radius * 0.885f, radius);
        unsigned p0 = b.vert({0, 0, zf}, n, inner);
        unsigned p1 = b.vert(dir * radius + Vec3{0, 0, zf}, n, outer);
        unsigned p2 = b.vert(dir * radius + Vec3{0, 0, zb}, n, outer);
        unsigned p3 = b.vert({0, 0, zb}, n, inner);
        b.quad(p0, p1, p2, p3);
    }
}

// lat runs from 0 at the top (+y) to pi at the bottom, lon from +x towards +z.
Vec3 spherePoint(float radius, float lat, float lon) {
    return {std::sin(lat) * std::cos(lon) * radius, std::cos(lat) * radius, std::sin(lat) * std::sin(lon) * radius};
}

void sphereBand(Builder& b, float radius, float lon0, float lon1, int rings, int segs, bool cuts) {
    unsigned base = unsigned(b.m->positions.size());
    // On a full sphere the last column repeats the first one's positions so that u can reach 1;
    // with shared vertices the last strip would run the texture backwards to 0.
    for (int j = 0; j <= rings; ++j) {
        float lat = eng::kPi * float(j) / float(rings);
        for (int k = 0; k <= segs; ++k) {
            float lon = lon0 + (lon1 - lon0) * float(k) / float(segs);
            Vec3 p = spherePoint(radius, lat, lon);
            // Around the origin the position also gives the normal's direction, so recentre may
            // only run afterwards. u comes from the true longitude, which leaves each segment its
            // own share of the texture.
            b.vert(p, p, {lon / kTau, float(j) / float(rings)});
        }
    }
    unsigned row = unsigned(segs + 1);
    for (int j = 0; j < rings; ++j)
        for (int k = 0; k < segs; ++k) {
            // row leads to the same longitude one ring down. With segs = 5 and base = 0 the first
            // quad is 0, 6, 7, 1.
            unsigned a = base + unsigned(j) * row + unsigned(k);
            b.quad(a, a + row, a + row + 1, a + 1);
        }
    if (!cuts) return;
    for (float lon : {lon0, lon1}) {
        Vec3 out{std::cos(lon), 0, std::sin(lon)};
        Vec3 n = cross(out, Vec3{0, 1, 0});
        if (lon == lon1) n = -n;
        std::vector<Vec3> pts{{0, 0, 0}};
        std::vector<Vec2> uvs{{0.5f, 0.5f}};
        for (int j = 0; j <= rings; ++j) {
            float lat = eng::kPi * float(j) / float(rings);
            pts.push_back(spherePoint(radius, lat, lon));
            uvs.push_back({0.5f + 0.02f * float(j % 2), 0.55f});  // dark inside of the shell
        }
        b.flat(pts, uvs, n);
    }
}

}  // namespace

eng::MeshRef box(Vec3 size, float uvTile) {
    Builder b;
    Vec3 h = size * 0.5f;
    struct Face {
        Vec3 n, u, v;
    } faces[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        Vec3 c = scale(f.n, h);
        Vec3 du = scale(f.u, h), dv = scale(f.v, h);
        // The face's side in tiles: a 4 x 2 front with uvTile 2 gets su = 2 and sv = 1. abs is
        // needed because some axes are negative. Without a tile size the texture covers each face
        // once.
        float su = uvTile > 0 ? std::abs(dot(f.u, size)) / uvTile : 1.0f;
        float sv = uvTile > 0 ? std::abs(dot(f.v, size)) / uvTile : 1.0f;
        unsigned a = b.vert(c - du - dv, f.n, {0, sv});
        unsigned bb = b.vert(c + du - dv, f.n, {su, sv});
        unsigned cc = b.vert(c + du + dv, f.n, {su, 0});
        unsigned d = b.vert(c - du + dv, f.n, {0, 0});
        b.quad(a, bb, cc, d);
    }
    return b.done("box");
}

eng::MeshRef plankBox(Vec3 size, float uvTile) {
    eng::MeshRef m = box(size, uvTile);
    // Each face is four vertices; swap u and v where the face is taller than wide.
    for (std::size_t f = 0; f + 3 < m->positions.size(); f += 4) {
        // Relies on box's corner order: f + 1 lies along the face's u, f + 3 along its v. A
        // standing 1 x 3 face with uvTile 1 has v 0..3 up its height, and after the swap u 0..3.
        // Square faces stay as they are.
        Vec3 e1 = m->positions[f + 1] - m->positions[f], e2 = m->positions[f + 3] - m->positions[f];
        if (e2.length() > e1.length())
            for (std::size_t k = f; k < f + 4; ++k) std::swap(m->uvs[k].x, m->uvs[k].y);
    }
    m->name = "plank_box";
    return m;
}

eng::MeshRef disc(float radius, float thickness, int segments) {
    Builder b;
    sector(b, radius, thickness, 0, kTau, std::max(8, segments), false);
    return b.done("disc");
}

std::vector<Piece> discWedges(float radius, float thickness, int count, float startDegrees) {
    std::vector<Piece> out;
    count = std::max(1, count);
    float span = kTau / float(count);
    // Shares about 48 steps among the wedges: 4 wedges get 12 each, 5 get 9, and 30 fall back to
    // the minimum of 2.
    int steps = std::max(2, 48 / count);
    for (int i = 0; i < count; ++i) {
        float a0 = startDegrees * eng::kDeg2Rad + span * float(i);
        Builder b;
        sector(b, radius, thickness, a0, a0 + span, steps, true);
        float half = span * 0.5f;
        // The distance of a sector's centroid from the disc's centre, so the piece's origin sits
        // in the middle of its mass: with 4 wedges half is pi / 4 and d about 0.6 * radius.
        float d = count == 1 ? 0.0f : 2 * radius * std::sin(half) / (3 * half);
        Vec3 c{std::cos(a0 + half) * d, std::sin(a0 + half) * d, 0};
        Vec3 ext = recentre(*b.m, c);
        out.push_back({b.done("wedge_" + std::to_string(i)), c, ext});
    }
    return out;
}

eng::MeshRef sphere(float radius, int rings, int segments) {
    Builder b;
    sphereBand(b, radius, 0, kTau, rings, segments, false);
    return b.done("sphere");
}

// A bomb is a few dozen pixels across: 20 sides around and 10 rings keep its outline within
// a pixel of a circle, and a software renderer pays for each triangle on each of its threads.
std::vector<Piece> sphereSegments(float radius, int count, int rings) {
    std::vector<Piece> out;
    count = std::max(1, count);
    float span = kTau / float(count);
    for (int i = 0; i < count; ++i) {
        Builder b;
        float lon0 = span * float(i);
        // Four segments get 5 strips each, 20 around; eight get the minimum of 3, 24 around. A
        // single segment is the whole sphere and has no cut faces.
        sphereBand(b, radius, lon0, lon0 + span, rings, std::max(3, 20 / count), count > 1);
        float mid = lon0 + span * 0.5f;
        // Half the radius approximates the centroid. With 2 segments the first is centred at z =
        // radius / 2, and its half extents come out at about (radius, radius, radius / 2).
        float d = count == 1 ? 0.0f : radius * 0.5f;
        Vec3 c{std::cos(mid) * d, 0, std::sin(mid) * d};
        Vec3 ext = recentre(*b.m, c);
        out.push_back({b.done("segment_" + std::to_string(i)), c, ext});
    }
    return out;
}

eng::MeshRef cylinder(float radius, float height, int segments) {
    Builder b;
    float h = height * 0.5f;
    for (int i = 0; i < segments; ++i) {
        float a0 = kTau * float(i) / float(segments), a1 = kTau * float(i + 1) / float(segments);
        Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        float u0 = float(i) / float(segments), u1 = float(i + 1) / float(segments);
        unsigned a = b.vert(n0 * radius + Vec3{0, -h, 0}, n0, {u0, 1});
        unsigned c = b.vert(n1 * radius + Vec3{0, -h, 0}, n1, {u1, 1});
        unsigned d = b.vert(n1 * radius + Vec3{0, h, 0}, n1, {u1, 0});
        unsigned e = b.vert(n0 * radius + Vec3{0, h, 0}, n0, {u0, 0});
        b.quad(a, c, d, e);
        unsigned t0 = b.vert({0, h, 0}, {0, 1, 0}, {0.5f, 0.5f});
        unsigned t1 = b.vert(n0 * radius + Vec3{0, h, 0}, {0, 1, 0}, {u0, 0});
        unsigned t2 = b.vert(n1 * radius + Vec3{0, h, 0}, {0, 1, 0}, {u1, 0});
        // The caps take their rim points in opposite orders because they are seen from opposite
        // sides.
        b.tri(t0, t2, t1);
        unsigned q0 = b.vert({0, -h, 0}, {0, -1, 0}, {0.5f, 0.5f});
        unsigned q1 = b.vert(n0 * radius + Vec3{0, -h, 0}, {0, -1, 0}, {u0, 1});
        unsigned q2 = b.vert(n1 * radius + Vec3{0, -h, 0}, {0, -1, 0}, {u1, 1});
        b.tri(q0, q1, q2);
    }
    return b.done("cylinder");
}

eng::MeshRef fuse() {
    Builder b;
    const int steps = 8, sides = 6;
    const float r = 0.035f;
    // The cord leans over as it rises: (0.03, 0.16) at t = 0.5, (0.12, 0.32) at the tip.
    auto centre = [](float t) { return Vec3{0.12f * t * t, 0.32f * t, 0}; };
    for (int i = 0; i < steps; ++i) {
        float t0 = float(i) / float(steps), t1 = float(i + 1) / float(steps);
        Vec3 c0 = centre(t0), c1 = centre(t1);
        for (int k = 0; k < sides; ++k) {
            // Rings stay level instead of tilting with the bend, and the top ring of one step has
            // the same points as the bottom ring of the next, so no gap opens between them.
            float a0 = kTau * float(k) / float(sides), a1 = kTau * float(k + 1) / float(sides);
            Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
            unsigned a = b.vert(c0 + n0 * r, n0, {0.5f, 0.55f});
            unsigned c = b.vert(c0 + n1 * r, n1, {0.5f, 0.55f});
            unsigned d = b.vert(c1 + n1 * r, n1, {0.5f, 0.55f});
            unsigned e = b.vert(c1 + n0 * r, n0, {0.5f, 0.55f});
            b.quad(a, c, d, e);
        }
    }
    return b.done("fuse");
}

eng::MeshRef axeHandleMesh() {
    Builder b;
    const int sides = 8;
    const float rb = 0.05f, rt = 0.036f;
    for (int i = 0; i < sides; ++i) {
        float a0 = kTau * float(i) / float(sides), a1 = kTau * float(i + 1) / float(sides);
        Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        float u0 = float(i) / float(sides), u1 = float(i + 1) / float(sides);
        unsigned a = b.vert(n0 * rb + Vec3{0, -0.5f, 0}, n0, {u0, 1});
        unsigned c = b.vert(n1 * rb + Vec3{0, -0.5f, 0}, n1, {u1, 1});
        unsigned d = b.vert(n1 * rt + Vec3{0, 0.5f, 0}, n1, {u1, 0});
        unsigned e = b.vert(n0 * rt + Vec3{0, 0.5f, 0}, n0, {u0, 0});
        b.quad(a, c, d, e);
    }
    // Caps, so the handle reads solid from any side.
    for (float y : {-0.5f, 0.5f}) {
        float r = y < 0 ? rb : rt;
        std::vector<Vec3> pts;
        std::vector<Vec2> uvs;
        for (int i = 0; i < sides; ++i) {
            // The top cap goes round backwards, so both caps wind alike seen from outside. The fan
            // starts at a rim point: 8 points, 6 triangles, no centre.
            float a = kTau * float(i) / float(sides) * (y < 0 ? 1.0f : -1.0f);
            pts.push_back({std::cos(a) * r, y, std::sin(a) * r});
            uvs.push_back({0.5f, 0.9f});
        }
        b.flat(pts, uvs, {0, y < 0 ? -1.0f : 1.0f, 0});
    }
    return b.done("axe_handle");
}

eng::MeshRef axeHeadMesh() {
    Builder b;
    // Profile in the (z, y) plane, around the eye where the handle goes through.
    const Vec2 profile[] = {{-0.1f, 0.45f}, {-0.1f, 0.35f}, {0.04f, 0.37f}, {0.19f, 0.24f}, {0.25f, 0.3f},
                            {0.28f, 0.4f},  {0.26f, 0.52f}, {0.2f, 0.58f},  {0.04f, 0.46f}};
    const int n = int(std::size(profile));
    const Vec2 eye{0.0f, 0.41f};
    // Half the thickness: 0.07 around and behind the eye, then falling evenly to 0.01 at z = 0.28;
    // at 0.16 it is 0.04.
    auto half = [](float z) { return z < 0.04f ? 0.07f : 0.07f - (z - 0.04f) / 0.24f * 0.06f; };
    // The constants are the profile's bounds, z from -0.1 over 0.38 and y from 0.24 over 0.34.
    // They have to follow a change to the points, or the uvs no longer fit 0..1.
    auto uvOf = [](Vec2 p) { return Vec2{(p.x + 0.1f) / 0.38f, 1 - (p.y - 0.24f) / 0.34f}; };
    for (float side : {-1.0f, 1.0f}) {
        std::vector<Vec3> pts{{side * half(eye.x), eye.y, eye.x}};
        std::vector<Vec2> uvs{uvOf(eye)};
        // Running to n inclusive repeats the first point and closes the fan: 11 points, 9
        // triangles. The face at negative x walks the outline backwards.
        for (int i = 0; i <= n; ++i) {
            Vec2 p = profile[side > 0 ? i % n : (n - i) % n];
            pts.push_back({side * half(p.x), p.y, p.x});
            uvs.push_back(uvOf(p));
        }
        b.flat(pts, uvs, {side, 0, 0});
    }
    for (int i = 0; i < n; ++i) {
        Vec2 p = profile[i], q = profile[(i + 1) % n];
        Vec2 e{q.x - p.x, q.y - p.y};
        // The edge turned by a quarter in the (z, y) plane. The test below compares it with the
        // direction from the eye to the edge's middle and flips it if it points inwards.
        Vec3 nrm = Vec3{0, -e.x, e.y}.normalized();
        if (dot(nrm, Vec3{0, (p.y + q.y) * 0.5f - eye.y, (p.x + q.x) * 0.5f - eye.x}) < 0) nrm = -nrm;
        unsigned a = b.vert({-half(p.x), p.y, p.x}, nrm, uvOf(p));
        unsigned c = b.vert({half(p.x), p.y, p.x}, nrm, uvOf(p));
        unsigned d = b.vert({half(q.x), q.y, q.x}, nrm, uvOf(q));
        unsigned e2 = b.vert({-half(q.x), q.y, q.x}, nrm, uvOf(q));
        b.quad(a, c, d, e2);
    }
    return b.done("axe_head");
}

}  // namespace art
