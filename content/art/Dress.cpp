/*
 * Repaints an already built scene by swapping the mesh and material of its box renderers.
 * dressLevel gathers the objects named "Group", and dressGroup works out from the tag and plain
 * colour of their pieces which texture and outline to use. The pieces of a target, boss or danger
 * object share one outline: clip cuts it to each piece's cell, and slab turns that part into a
 * mesh in the piece's own frame. installSceneDressing ties this to the engine with a flag that the
 * scene hook sets and the post-frame hook reads.
 */
#include "content/art/Dress.h"
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "content/art/Effects.h"
#include "content/art/Meshes.h"
#include "content/art/Textures.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

namespace art {

namespace {

using eng::Vec2;
using eng::Vec3;

// An upright rectangle in the group's frame, y0 being the lower edge and y1 the upper.
struct Rect {
    float x0, y0, x1, y1;
    float w() const { return x1 - x0; }
    float h() const { return y1 - y0; }
    Vec2 centre() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
};

// The colours the plain level content gives each shape, so the look can tell them apart.
bool near(eng::Color a, eng::Color b) {
    // Sums the three channel differences and ignores alpha. kBarrel against kLog gives 0.4 + 0.05
    // + 0.06 = 0.51, far over the limit, while small rounding differences still match.
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.03f;
}
const eng::Color kSquareTarget{0.96f, 0.82f, 0.55f, 1};
const eng::Color kBarrel{0.85f, 0.25f, 0.1f, 1};
const eng::Color kLog{0.45f, 0.3f, 0.16f, 1};
const eng::Color kMetal{0.68f, 0.71f, 0.76f, 1};

// Sutherland-Hodgman: keeps the part of a convex polygon inside the rect.
std::vector<Vec2> clip(std::vector<Vec2> poly, const Rect& r) {
    // Each pass cuts `poly` by one border and replaces it, so the next pass works on the result. A
    // point on the border counts as inside. An outline that misses the rect ends up empty, and the
    // loop then does nothing.
    auto pass = [&](auto inside, auto cut) {
        std::vector<Vec2> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cut(a, b));
        }
        poly = std::move(out);
    };
    auto lerpAt = [](Vec2 a, Vec2 b, float t) { return Vec2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
    // The cut runs only when a and b lie on different sides of the border, so the divisor can't be
    // zero.
    pass([&](Vec2 p) { return p.x >= r.x0; }, [&](Vec2 a, Vec2 b) { return lerpAt(a, b, (r.x0 - a.x) / (b.x - a.x)); });
    pass([&](Vec2 p) { return p.x <= r.x1; }, [&](Vec2 a, Vec2 b) { return lerpAt(a, b, (r.x1 - a.x) / (b.x - a.x)); });
    pass([&](Vec2 p) { return p.y >= r.y0; }, [&](Vec2 a, Vec2 b) { return lerpAt(a, b, (r.y0 - a.y) / (b.y - a.y)); });
    pass([&](Vec2 p) { return p.y <= r.y1; }, [&](Vec2 a, Vec2 b) { return lerpAt(a, b, (r.y1 - a.y) / (b.y - a.y)); });
    return poly;
}

// Runs counter-clockwise from the +x end, without repeating the first point. slab's triangle order
// counts on this direction, which rectangle shares.
std::vector<Vec2> ellipse(const Rect& r, int segments = 64) {
    std::vector<Vec2> pts;
    Vec2 c = r.centre();
    for (int i = 0; i < segments; ++i) {
        float a = 2 * eng::kPi * float(i) / float(segments);
        pts.push_back({c.x + std::cos(a) * r.w() * 0.5f, c.y + std::sin(a) * r.h() * 0.5f});
    }
    return pts;
}

std::vector<Vec2> rectangle(const Rect& r) { return {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}}; }

struct PieceInfo {
    eng::GameObject* obj;
    eng::MeshRenderer* renderer;
    Vec3 at;     // position in the group
    Vec3 size;   // world size of its box
    Vec3 scale;  // the object's own scale
};

// A slab with `poly` (group frame) as its front, as a mesh in the piece's own frame.
// Texture u/v run over `frame`.
eng::MeshRef slab(const std::vector<Vec2>& poly, const Rect& frame, const PieceInfo& piece) {
    auto m = std::make_shared<eng::Mesh>();
    m->name = "slab";
    const Vec3 at = piece.at, size = piece.scale;
    // Half the depth in mesh units, so that the object's scale brings it back to piece.size.z.
    const float halfZ = piece.size.z * 0.5f / size.z;
    auto local = [&](Vec2 p, float z) { return Vec3{(p.x - at.x) / size.x, (p.y - at.y) / size.y, z * 2 * halfZ}; };
    // Normals go through the inverse-transpose of the piece's scale: pre-scale them.
    auto normal = [&](Vec3 n) { return Vec3{n.x * size.x, n.y * size.y, n.z * size.z}.normalized(); };
    // The frame's centre maps to (0.5, 0.5) and v grows downwards. An inset below 1 pulls the
    // sample towards the centre. The clamp stops short of 0 and 1, so filtering doesn't pick up
    // the opposite edge of a repeating texture.
    auto uv = [&](Vec2 p, float inset) {
        Vec2 c = frame.centre();
        float u = 0.5f + (p.x - c.x) / frame.w() * inset, v = 0.5f - (p.y - c.y) / frame.h() * inset;
        return Vec2{std::clamp(u, 0.002f, 0.998f), std::clamp(v, 0.002f, 0.998f)};
    };
    auto add = [&](Vec3 p, Vec3 n, Vec2 t) {
        m->positions.push_back(p);
        m->normals.push_back(n);
        m->uvs.push_back(t);
        return unsigned(m->positions.size() - 1);
    };
    const unsigned n = unsigned(poly.size());
    unsigned front = unsigned(m->positions.size());
    for (Vec2 p : poly) add(local(p, -0.5f), normal({0, 0, -1}), uv(p, 1));
    for (unsigned i = 1; i + 1 < n; ++i) m->indices.insert(m->indices.end(), {front, front + i + 1, front + i});
    unsigned back = unsigned(m->positions.size());
    // x is mirrored about the frame's centre, so the picture reads the right way round from
    // behind.
    for (Vec2 p : poly) add(local(p, 0.5f), normal({0, 0, 1}), uv({2 * frame.centre().x - p.x, p.y}, 1));
    for (unsigned i = 1; i + 1 < n; ++i) m->indices.insert(m->indices.end(), {back, back + i, back + i + 1});
    // Each edge gets four vertices of its own, because its normal differs from those of the faces
    // and of the next edge.
    for (unsigned i = 0; i < n; ++i) {
        Vec2 a = poly[i], b = poly[(i + 1) % n];
        Vec3 e{b.x - a.x, b.y - a.y, 0};
        // With a counter-clockwise outline this points outward: a bottom edge running along +x has
        // e = (1, 0), which gives (0, -1).
        Vec3 out = Vec3{e.y, -e.x, 0}.normalized();
        if (dot(out, Vec3{a.x - frame.centre().x, a.y - frame.centre().y, 0}) < 0) out = -out;
        // Rim faces sample the picture's edge (bark); cut faces the bare wood just inside it.
        Vec2 c = frame.centre();
        auto q01 = [&](Vec2 p) {
            float dx = (p.x - c.x) / (frame.w() * 0.5f), dy = (p.y - c.y) / (frame.h() * 0.5f);
            return std::max(dx * dx + dy * dy, std::max(std::abs(dx), std::abs(dy)) > 0.999f ? 1.0f : 0.0f);
        };
        // Points that clip makes on a straight side of the 64-sided ellipse lie slightly inside
        // the true curve, at a squared radius of about 0.998, so 0.97 still takes them as rim.
        bool rim = q01(a) > 0.97f && q01(b) > 0.97f;
        Vec2 mid{(a.x + b.x) * 0.5f - c.x, (a.y + b.y) * 0.5f - c.y};
        float len = std::sqrt(mid.x * mid.x / (frame.w() * frame.w()) + mid.y * mid.y / (frame.h() * frame.h())) * 2;
        // Slides the middle of a cut edge along its ray to 0.87 of the frame's radius. In a frame
        // 1.6 wide, an edge from the centre to (0.8, 0) has mid.x 0.4 and len 0.5, so k is 1.74
        // and the sample lies at 0.696. The max avoids a division by zero when the middle is the
        // centre itself.
        float k = (rim ? 0.965f : 0.87f) / std::max(len, 1e-3f);
        Vec2 side = uv({c.x + mid.x * k, c.y + mid.y * k}, 1);
        Vec2 sideA = rim ? uv(a, 0.965f) : side, sideB = rim ? uv(b, 0.965f) : side;
        unsigned q = add(local(a, -0.5f), normal(out), sideA);
        add(local(b, -0.5f), normal(out), sideB);
        add(local(b, 0.5f), normal(out), sideB);
        add(local(a, 0.5f), normal(out), sideA);
        m->indices.insert(m->indices.end(), {q, q + 1, q + 2, q, q + 2, q + 3});
    }
    m->version = 1;
    return m;
}

// A box of the piece's size in its own frame, the texture repeating every `tile` world units.
eng::MeshRef tiledBox(const PieceInfo& piece, float tile) {
    // The box is built at full size so the tiling counts in world units, then divided by the scale
    // that the object will apply again. Every call to box makes a new mesh, so changing it here
    // affects no other piece.
    eng::MeshRef m = box(piece.size, tile);
    const Vec3 s = piece.scale;
    for (Vec3& p : m->positions) p = {p.x / s.x, p.y / s.y, p.z / s.z};
    return m;
}

void setLook(eng::MeshRenderer& r, eng::MeshRef mesh, eng::TextureRef tex, float specular = 0.05f) {
    r.mesh = std::move(mesh);
    // White lets the texture show its own colours. It also wipes the plain colour that dressGroup
    // tells kinds apart by, so that must be read first.
    r.material.color = eng::Color::white();
    r.material.mainTexture = std::move(tex);
    r.material.specular = specular;
}

void addFuse(eng::Scene& scene, const std::vector<PieceInfo>& pieces, const Rect& frame) {
    Vec2 c = frame.centre();
    // The fuse starts a little below the top edge, 4% of the frame's height.
    Vec2 top{c.x, frame.y1 - frame.h() * 0.04f};
    for (const PieceInfo& p : pieces) {
        // The first piece whose cell holds that point carries the fuse and so takes it along when
        // it moves. If none does, no fuse is made.
        if (std::abs(top.x - p.at.x) > p.size.x * 0.5f || std::abs(top.y - p.at.y) > p.size.y * 0.5f) continue;
        // The fuse keeps its modelled size on a frame 1.3 units across and grows in proportion.
        // Dividing by the piece's scale cancels what it would inherit as a child.
        float k = std::min(frame.w(), frame.h()) / 1.3f;
        auto& fuseObj = scene.createObject("Fuse", p.obj);
        fuseObj.transform().setLocalPosition({(top.x - p.at.x) / p.scale.x, (top.y - p.at.y) / p.scale.y, 0});
        fuseObj.transform().setLocalScale({k / p.scale.x, k / p.scale.y, k / p.scale.z});
        auto& r = fuseObj.addComponent<eng::MeshRenderer>();
        setLook(r, fuse(), bark());
        auto& tip = scene.createObject("Spark", &fuseObj);
        // Just above the end of the curve that fuse() builds, (0.12, 0.32).
        tip.transform().setLocalPosition({0.12f, 0.33f, 0});
        addFuseSparks(tip);
        return;
    }
}

void dressGroup(eng::Scene& scene, eng::GameObject& group) {
    std::vector<PieceInfo> pieces;
    std::string kind;
    for (eng::Transform* ch : group.transform().children()) {
        eng::GameObject& o = ch->gameObject();
        auto* r = o.getComponent<eng::MeshRenderer>();
        // Meshes set by setLook are named "slab" or "box", which don't equal "Box", so dressing a
        // scene twice leaves finished pieces alone.
        if (!r || !r->mesh || r->mesh->name != "Box") continue;
        // The first box piece decides the kind of the whole group; pieces with another tag stay
        // plain.
        if (kind.empty()) kind = o.tag;
        if (o.tag != kind) continue;
        Vec3 half{};
        for (const Vec3& v : r->mesh->positions)
            half = {std::max(half.x, std::abs(v.x)), std::max(half.y, std::abs(v.y)), std::max(half.z, std::abs(v.z))};
        Vec3 sc = o.transform().localScale();
        // slab and tiledBox divide by the scale.
        if (sc.x == 0 || sc.y == 0 || sc.z == 0) continue;
        pieces.push_back({&o, r, o.transform().localPosition(), scale(half * 2, sc), sc});
    }
    if (pieces.empty()) return;
    // Starts inside out, so the first piece sets all four sides.
    Rect frame{1e9f, 1e9f, -1e9f, -1e9f};
    for (const PieceInfo& p : pieces) {
        frame.x0 = std::min(frame.x0, p.at.x - p.size.x * 0.5f);
        frame.x1 = std::max(frame.x1, p.at.x + p.size.x * 0.5f);
        frame.y0 = std::min(frame.y0, p.at.y - p.size.y * 0.5f);
        frame.y1 = std::max(frame.y1, p.at.y + p.size.y * 0.5f);
    }
    if (frame.w() <= 0 || frame.h() <= 0) return;
    // Taken before the setLook calls below turn the colour white. The first piece stands for the
    // group.
    eng::Color plain = pieces.front().renderer->material.color;

    if (kind == "Wood" || kind == "Wall") {
        for (const PieceInfo& p : pieces) {
            if (kind == "Wall") {
                bool metal = near(plain, kMetal);
                setLook(*p.renderer, tiledBox(p, metal ? 1.2f : 1.6f), metal ? metalWall() : stoneWall(),
                        metal ? 0.35f : 0.05f);
            } else if (near(plain, kLog) && p.size.x < p.size.y * 1.6f && p.size.y < p.size.x * 1.6f) {
                // A log with a nearly square front is seen end-on and gets a round slice: 0.5 by
                // 0.6 passes, while 2.0 by 0.4 fails since 2.0 is not below 0.64, and gets bark
                // along its length.
                Rect cell{p.at.x - p.size.x * 0.5f, p.at.y - p.size.y * 0.5f, p.at.x + p.size.x * 0.5f, p.at.y + p.size.y * 0.5f};
                setLook(*p.renderer, slab(ellipse(cell), cell, p), logSlice());
            } else {
                setLook(*p.renderer, tiledBox(p, 2.4f), near(plain, kLog) ? bark() : plankWood());
            }
        }
        return;
    }

    eng::TextureRef tex;
    bool round = true;
    if (kind == "Target") {
        tex = targetFace();
        round = !near(plain, kSquareTarget);
    } else if (kind == "Boss") {
        tex = bossFace();
    } else if (kind == "Danger") {
        round = !near(plain, kBarrel);
        tex = round ? bombFace() : barrel();
    } else {
        return;
    }
    std::vector<Vec2> outline = round ? ellipse(frame) : rectangle(frame);
    for (const PieceInfo& p : pieces) {
        Rect cell{p.at.x - p.size.x * 0.5f, p.at.y - p.size.y * 0.5f, p.at.x + p.size.x * 0.5f, p.at.y + p.size.y * 0.5f};
        std::vector<Vec2> part = clip(outline, cell);
        // The ellipse can miss a corner cell: in an 8 by 8 grid the cell's nearest corner is at
        // 0.75 of both half sizes, a radius of 1.06. Such a piece keeps its full rectangle instead
        // of an empty mesh.
        if (part.size() < 3) part = rectangle(cell);
        setLook(*p.renderer, slab(part, frame, p), tex);
    }
    if (kind == "Danger" && round) addFuse(scene, pieces, frame);
}

}  // namespace

void dressLevel(eng::Scene& scene) {
    // Collected first and dressed afterwards, because addFuse creates objects, which must not
    // happen while the scene's objects are being walked.
    std::vector<eng::GameObject*> groups;
    scene.forEachObject([&](eng::GameObject& o) {
        if (o.name == "Group") groups.push_back(&o);
        // The plain backdrop gives way to the renderer's sky and forest.
        if (o.name == "Backdrop")
            if (auto* r = o.getComponent<eng::MeshRenderer>()) r->enabled = false;
    });
    for (eng::GameObject* g : groups) dressGroup(scene, *g);
}

void installSceneDressing(eng::Engine& engine) {
    // Both hooks hold a copy of this pointer, so the flag outlives the function.
    auto fresh = std::make_shared<bool>(false);
    // Only notes that a scene came up. Several scenes within one frame thus lead to a single
    // dressing, of the one current when the frame ends.
    engine.scenes().addSceneHook([fresh](eng::Scene&) { *fresh = true; });
    engine.addPostFrameHook([fresh](eng::Engine& e) {
        if (!*fresh) return;
        *fresh = false;
        if (eng::Scene* s = e.scene()) dressLevel(*s);
    });
}

}  // namespace art
