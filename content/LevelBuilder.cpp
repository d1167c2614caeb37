#include "content/LevelBuilder.h"
#include <cmath>
#include <iterator>
#include <string>
#include "content/AxeKinds.h"
#include "content/AxeTemplate.h"
#include "content/BombBlast.h"
#include "content/LevelCanvas.h"
#include "content/LevelManifest.h"
#include "content/LevelStarTable.h"
#include "content/LevelTitles.h"
#include "content/TestLevel.h"
#include "content/art/Effects.h"
#include "content/art/Meshes.h"
#include "content/art/Music.h"
#include "content/art/Textures.h"
#include "engine/audio/Audio.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/AxeController.h"
#include "game/BossScript.h"
#include "game/GameController.h"
#include "game/MovementScript.h"
#include "game/RandomTarget.h"
#include "screens/ButtonCanvas.h"
#include "screens/LevelHud.h"

namespace content {

namespace {

void addMover(eng::GameObject& obj, const Mover& m) {
    static_cast<motion::MoverFields&>(obj.addComponent<MovementScript>()) = m;
}

/// Root at the element's place with its mover, and its group at the offset.
eng::GameObject& addRoot(eng::Scene& scene, eng::GameObject* parent, const char* name, const LevelElement& e,
                         eng::GameObject*& group) {
    eng::GameObject& root = scene.createObject(name, parent);
    root.transform().setLocalPosition(e.position);
    root.transform().setLocalRotation(eng::Quat::euler(0, 0, e.rotation));
    if (e.mover) addMover(root, *e.mover);
    group = &scene.createObject("Group", &root);
    // The offset is local to the root, so it turns and moves with it. With offset {2, 0} and a
    // root turned by 90 degrees the group stands 2 units along y from the root, and a mover that
    // spins the root makes the group circle it.
    group->transform().setLocalPosition({e.offset.x, e.offset.y, 0});
    return root;
}

/// A breakable piece's look and place in its group: a mesh around `at`, a collider box.
struct PieceShape {
    eng::MeshRef mesh;
    eng::Vec3 at;
    eng::Vec3 box;  ///< collider size, centred on the piece
};

// The surface of a piece. Callers that name just a texture get the low default shine; bombs, metal
// walls and the boss pass a higher one.
struct Look {
    eng::TextureRef texture;
    float specular = 0.1f;
};

// Art pieces carry half extents, while a collider takes the full size, hence the doubling.
PieceShape fromArt(const art::Piece& p) {
    return {p.mesh, p.center, p.halfExtents * 2.0f};
}

/// A box of `cell` at `at` whose front face shows its part of a face texture spread over
/// the whole `size`.
eng::MeshRef boxShowingPart(eng::Vec3 cell, eng::Vec3 at, eng::Vec3 size) {
    // Only the front face is remapped; the other faces keep the coordinates art::box gave them.
    // Take a size of 2 by 2 cut into four: the top left cell is centred at {-0.5, 0.5}, its x runs
    // from -1 to 0 and gives u from 0 to 0.5, and its y runs from 1 down to 0 and gives v from 0
    // to 0.5. Together the four cells show the whole picture.
    eng::MeshRef m = art::box(cell);
    for (std::size_t i = 0; i < m->positions.size(); ++i) {
        // The camera looks along +z, so the face towards it has a normal near -1 in z.
        if (m->normals[i].z > -0.5f) continue;
        const eng::Vec3 p = m->positions[i] + at;
        m->uvs[i] = {p.x / size.x + 0.5f, 0.5f - p.y / size.y};
    }
    return m;
}

/// `count` box pieces filling `size`, row by row from the top left.
std::vector<PieceShape> gridPieces(eng::Vec3 size, int count, bool spreadFace) {
    // The grid is as close to square as the count allows, with the rows rounded up. Five pieces
    // give 3 columns and (5 + 2) / 3 = 2 rows, and the last row then holds two pieces and leaves
    // its third cell empty. The count must be at least 1, since the column count is a divisor;
    // piecesOf provides that for the caller here.
    int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    int rows = (count + cols - 1) / cols;
    eng::Vec3 cell{size.x / static_cast<float>(cols), size.y / static_cast<float>(rows), size.z};
    std::vector<PieceShape> out;
    for (int i = 0; i < count; ++i) {
        // Cells are measured from the centre of the size, with y falling as the row number grows.
        // The added half moves from a cell's corner to its middle.
        int c = i % cols, r = i / cols;
        eng::Vec3 at{-size.x * 0.5f + cell.x * (static_cast<float>(c) + 0.5f),
                     size.y * 0.5f - cell.y * (static_cast<float>(r) + 0.5f), 0};
        out.push_back({spreadFace ? boxShowingPart(cell, at, size) : art::box(cell, 0.8f), at, cell});
    }
    return out;
}

/// A cylinder standing along the longer of x and y, lying in the group's plane.
eng::MeshRef logMesh(eng::Vec3 size) {
    // A square size counts as upright, so it is left unturned.
    bool upright = size.y >= size.x;
    float radius = std::min(size.x, size.y) * 0.5f;
    eng::MeshRef m = art::cylinder(radius, std::max(size.x, size.y), 16);
    if (!upright)
        for (std::size_t i = 0; i < m->positions.size(); ++i) {
            // A quarter turn in the plane: {0, 1} becomes {1, 0}. Normals take the same turn as
            // positions, or the light would fall on the log as if it still stood. Being a rotation
            // and not a mirroring, it leaves the triangle winding valid.
            auto turn = [](eng::Vec3 v) { return eng::Vec3{v.y, -v.x, v.z}; };
            m->positions[i] = turn(m->positions[i]);
            m->normals[i] = turn(m->normals[i]);
        }
    return m;
}

// A count of zero or less in the data means that the shape's own default applies.
int piecesOf(const LevelElement& e, int fallback) {
    return e.pieces > 0 ? e.pieces : fallback;
}

/// A piece with a body frozen until a hit frees it (or a kinematic one that only follows
/// its parents), its collider and its renderer.
eng::GameObject& addPiece(eng::Scene& scene, eng::GameObject& group, const std::string& name, const char* tag,
                          const PieceShape& shape, const Look& look, bool trigger, bool kinematic) {
    eng::GameObject& piece = scene.createObject(name, &group);
    piece.tag = tag;
    piece.layer = LevelStage::piecesLayer;
    piece.transform().setLocalPosition(shape.at);
    auto& rb = piece.addComponent<eng::Rigidbody>();
    rb.setUseGravity(false);
    rb.setConstraints(eng::RigidbodyConstraints::FreezeAll);
    rb.setKinematic(kinematic);
    auto& col = piece.addComponent<eng::BoxCollider>();
    col.setSize(shape.box);
    col.setTrigger(trigger);
    auto& mr = piece.addComponent<eng::MeshRenderer>();
    mr.mesh = shape.mesh;
    mr.material.mainTexture = look.texture;
    mr.material.specular = look.specular;
    return piece;
}

// Adds breakable pieces, which are triggers with non-kinematic bodies. The tag also forms the
// names, as in TargetPiece0, and the list order becomes the child order of the group.
void addPieces(eng::Scene& scene, eng::GameObject& group, const char* tag, const std::vector<PieceShape>& shapes,
               const Look& look) {
    for (std::size_t i = 0; i < shapes.size(); ++i)
        addPiece(scene, group, std::string(tag) + "Piece" + std::to_string(i), tag, shapes[i], look, true, false);
}

// A square is cut into a grid, by default of 4 pieces that share one face picture. Any other shape
// becomes a disc of 6 wedges by default, whose diameter is the smaller of x and y so that it stays
// inside the size.
std::vector<PieceShape> targetPieces(const LevelElement& e) {
    if (e.shape == Shape::Square) return gridPieces(e.size, piecesOf(e, 4), true);
    std::vector<PieceShape> out;
    for (const art::Piece& p : art::discWedges(std::min(e.size.x, e.size.y) * 0.5f, e.size.z, piecesOf(e, 6)))
        out.push_back(fromArt(p));
    return out;
}

// Returns the root, so that placeRandomGroup can switch a whole target on or off.
eng::GameObject& placeTarget(eng::Scene& scene, eng::GameObject* parent, const LevelElement& e) {
    eng::GameObject* group = nullptr;
    eng::GameObject& root = addRoot(scene, parent, "Target", e, group);
    root.tag = "TargetParent";
    addPieces(scene, *group, "Target", targetPieces(e), {art::targetFace()});
    return root;
}

void placeDanger(eng::Scene& scene, const LevelElement& e) {
    eng::GameObject* group = nullptr;
    addRoot(scene, nullptr, "Danger", e, group).addComponent<BombBlast>();
    // Every danger is the round bomb with its burning fuse, whatever shape the file names
    // ("barrel" included): a player learns one look for what loses the round.
    const Look look{art::bombSkin(), 0.6f};
    float radius = std::min(e.size.x, e.size.y) * 0.5f;
    std::vector<PieceShape> shapes;
    for (const art::Piece& p : art::sphereSegments(radius, piecesOf(e, 4))) shapes.push_back(fromArt(p));
    addPieces(scene, *group, "Danger", shapes, look);
    // The fuse rides on the first segment, so it flies off with it.
    eng::Transform* first = group->transform().child(0);
    eng::GameObject& fuse = scene.createObject("Fuse", &first->gameObject());
    fuse.transform().setLocalPosition(eng::Vec3{0, radius * 0.92f, 0} - shapes[0].at);
    auto& fr = fuse.addComponent<eng::MeshRenderer>();
    fr.mesh = art::fuse();
    fr.material.mainTexture = art::bark();
    eng::GameObject& spark = scene.createObject("Spark", &fuse);
    spark.transform().setLocalPosition({0.12f, 0.33f, 0});
    art::addFuseSparks(spark);
}

// A plank is one piece with a kinematic body, so it follows its mover and is not broken up like a
// target. Its collider is the full box of the size, even for a round log.
void placeWood(eng::Scene& scene, const LevelElement& e) {
    eng::GameObject* group = nullptr;
    addRoot(scene, nullptr, "Wood", e, group);
    PieceShape plank{e.shape == Shape::Log ? logMesh(e.size) : art::box(e.size, 0.9f), {}, e.size};
    addPiece(scene, *group, "Plank", "Wood", plank, {e.shape == Shape::Log ? art::bark() : art::plankWood()}, true,
             true);
}

void placeWall(eng::Scene& scene, const LevelElement& e) {
    eng::GameObject* group = nullptr;
    addRoot(scene, nullptr, "Wall", e, group);
    bool metal = e.shape == Shape::Metal;
    PieceShape block{art::box(e.size, metal ? 0.8f : 1.0f), {}, e.size};
    // Unlike the other pieces, the block's collider is not a trigger, so it is solid to physics.
    addPiece(scene, *group, "Block", "Wall", block, {metal ? art::metalWall() : art::stoneWall(), metal ? 0.5f : 0.1f},
             false, true);
}

void placeRandomGroup(eng::Scene& scene, const RandomTargetGroup& g) {
    eng::GameObject& holder = scene.createObject("RandomTarget");
    holder.addComponent<RandomTarget>().childCount = 3;
    for (std::size_t k = 0; k < g.variants.size(); ++k) {
        eng::GameObject& variant = placeTarget(scene, &holder, g.variants[k]);
        // One variant stands before the choice, so the round counts one target whatever
        // starts first.
        variant.setActive(k == 0);
    }
}

void placeBoss(eng::Scene& scene, const Boss& b, int level) {
    eng::GameObject* group = nullptr;
    eng::GameObject& root = addRoot(scene, nullptr, "Boss", b.body, group);
    root.tag = "BossParent";
    auto& record = root.addComponent<BossScript>();
    record.health = b.health;
    record.damage = b.damage;
    record.noOfAxeRequired = b.noOfAxeRequired;
    std::vector<PieceShape> shapes;
    const LevelElement& e = b.body;
    for (const art::Piece& p : art::discWedges(std::min(e.size.x, e.size.y) * 0.5f, e.size.z, piecesOf(e, 6)))
        shapes.push_back(fromArt(p));
    // Each chapter's boss its own face: level 10 the first, level 100 the tenth.
    addPieces(scene, *group, "Boss", shapes, {art::bossFace(std::max(0, level / 10 - 1)), 0.2f});
}

void addBackdrop(eng::Scene& scene, const Backdrop& look) {
    // A wall behind everything, so a miss drops off it instead of flying on.
    eng::GameObject& back = scene.createObject("BackWall");
    // The back wall shares its tag with the wall blocks, so code that goes by tag treats a miss
    // like a hit on a wall.
    back.tag = "Wall";
    back.transform().setLocalPosition({0, 0, LevelStage::backWallZ});
    back.addComponent<eng::BoxCollider>().setSize({30, 30, 1});
    auto& light = scene.createObject("Directional Light").addComponent<eng::DirectionalLight>();
    light.color = look.sun;
    // Scales the light's existing ambient colours in place and leaves their alpha alone. A factor
    // above 1, such as 1.15 for winter, brightens them.
    for (eng::Color* c : {&light.ambientSky, &light.ambientGround}) {
        c->r *= look.ambient;
        c->g *= look.ambient;
        c->b *= look.ambient;
    }
}

}  // namespace

// Picks the first chapter whose last level is not below the given one, so the table must stay in
// ascending order. Level 20 still gets the morning and level 21 the noon. Numbers below 1 fall
// into the first chapter, and those above 100 get the last look.
Backdrop backdropOf(int level) {
    struct Chapter {
        int last;  ///< the chapter's last level
        Backdrop look;
    };
    static const Chapter chapters[] = {
        {20, {{0.40f, 0.68f, 1.0f, 1}, {1.0f, 0.96f, 0.88f, 1}, 1.05f}},    // a bright morning
        {40, {{0.30f, 0.60f, 1.0f, 1}, {1.0f, 1.0f, 0.95f, 1}, 1.1f}},      // noon
        {60, {{0.95f, 0.76f, 0.46f, 1}, {1.0f, 0.86f, 0.62f, 1}, 1.0f}},    // a golden afternoon
        {80, {{0.96f, 0.52f, 0.42f, 1}, {1.0f, 0.7f, 0.52f, 1}, 0.95f}},    // sunset
        {90, {{0.62f, 0.46f, 0.72f, 1}, {0.98f, 0.74f, 0.6f, 1}, 0.9f}},    // an autumn dusk
        {100, {{0.74f, 0.84f, 0.96f, 1}, {0.95f, 0.97f, 1.0f, 1}, 1.15f}},  // a winter day
    };
    for (const Chapter& c : chapters)
        if (level <= c.last) return c.look;
    return chapters[std::size(chapters) - 1].look;
}

void buildLevelObjects(eng::Scene& scene, const LevelData& level) {
    // Only an axe (and what it frees) meets the level's pieces: two pieces that stand
    // together are never tested against each other.
    eng::PhysicsWorld::ignoreLayerCollision(LevelStage::piecesLayer, LevelStage::piecesLayer);
    for (const auto& e : level.targets) placeTarget(scene, nullptr, e);
    for (const auto& e : level.wood) placeWood(scene, e);
    for (const auto& e : level.danger) placeDanger(scene, e);
    for (const auto& e : level.walls) placeWall(scene, e);
    for (const auto& g : level.randomTargets) placeRandomGroup(scene, g);
    if (level.boss) placeBoss(scene, *level.boss, level.level);
}

eng::TemplateRef makeLevelAxeTemplate() {
    eng::TemplateRef axe = makeAxeTemplate();
    dressAxe(*axe, currentAxe());
    // Quick and precise: a fast flight and a narrow blade, so a gap beside a plank or a bomb
    // can be hit.
    if (auto* controller = axe->root().getComponentInChildren<AxeController>(true)) {
        controller->moveSpeed = 30;
        controller->postHitTex = art::targetFaceHit();
        controller->postHitDangerTex = art::bombSkinHit();
        controller->woodParticles = art::woodChips();
        controller->wallParticles = art::wallSparks();
        controller->targetParticles = art::targetSplinters();
        controller->bossParticle = art::bossBurst();
    }
    if (eng::Transform* blade = axe->root().transform().child(1))
        if (auto* edge = blade->gameObject().getComponent<eng::BoxCollider>()) edge->setSize({0.3f, 0.3f, 0.5f});
    return axe;
}

void buildLevelScene(eng::Scene& scene, const LevelData& level) {
    LevelBase base = buildLevelBase(scene);
    base.camera->orthographicSize = LevelStage::orthographicSize;
    base.camera->transform().setPosition({0, 0, LevelStage::cameraZ});
    const Backdrop look = backdropOf(level.level);
    base.camera->background = look.sky;
    base.controller->axe = makeLevelAxeTemplate();
    addBackdrop(scene, look);
    base.camera->gameObject().addComponent<eng::MusicTrack>().clip = art::levelMusic();
    buildLevelObjects(scene, level);
    if (base.canvas) {
        base.canvas->lastLevelName = std::to_string(levelCount());
        base.canvas->starSeconds = starTable().secondsOf(level.level);
    }
    if (base.canvas)
        if (auto* hud = base.canvas->gameObject().getComponent<LevelHud>()) {
            hud->levelTitle = levelTitleText(level.title);
            if (level.boss) hud->bossName = levelTitleText(level.title);
            hud->showTapHint = level.level == 1;
        }
    if (level.boss && base.canvas) {
        if (eng::Slider* bar = base.canvas->bossSlider.get()) {
            bar->minValue = 0;
            bar->maxValue = level.boss->health;
            bar->setValue(level.boss->health);
        }
    }
}

bool buildLevelSceneFromFile(eng::Scene& scene, int level) {
    LevelLoadResult file = loadLevelFile(levelFilePath(level));
    // The check comes before anything is created, so a refused file leaves nothing half built in
    // the scene.
    if (!file.ok()) {
        eng::Log::error("Level " + std::to_string(level) + " refused:\n" + file.message());
        return false;
    }
    buildLevelScene(scene, *file.level);
    return true;
}

}  // namespace content
