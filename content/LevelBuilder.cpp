#include "content/LevelBuilder.h"
#include <cmath>
#include <string>
#include "content/AxeTemplate.h"
#include "content/LevelCanvas.h"
#include "content/TestLevel.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/AxeController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/BossScript.h"
#include "game/GameController.h"
#include "game/MovementScript.h"
#include "game/RandomTarget.h"
#include "screens/ButtonCanvas.h"

namespace content {

namespace {

/// Unit cube centred on the origin, one colour, with normals and uvs.
eng::MeshRef unitBox() {
    static const eng::MeshRef mesh = [] {
        auto m = std::make_shared<eng::Mesh>();
        m->name = "Box";
        const eng::Vec3 n[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
        for (const eng::Vec3& f : n) {
            // Two axes across the face, so the corners wind counter-clockwise seen from outside.
            eng::Vec3 u = std::abs(f.y) > 0.5f ? eng::Vec3{1, 0, 0} : eng::Vec3{0, 1, 0};
            eng::Vec3 v = eng::cross(f, u);
            unsigned base = static_cast<unsigned>(m->positions.size());
            const float cs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (auto& c : cs) {
                m->positions.push_back((f + u * c[0] + v * c[1]) * 0.5f);
                m->normals.push_back(f);
                m->uvs.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
            }
            for (unsigned i : {0u, 2u, 1u, 0u, 3u, 2u}) m->indices.push_back(base + i);
        }
        return m;
    }();
    return mesh;
}

struct Look {
    eng::Color color;
};

Look lookOf(const char* kind, Shape shape) {
    const std::string k = kind;
    if (k == "Target") return {shape == Shape::Square ? eng::Color{0.96f, 0.82f, 0.55f, 1} : eng::Color{0.93f, 0.86f, 0.68f, 1}};
    if (k == "Danger") return {shape == Shape::Barrel ? eng::Color{0.85f, 0.25f, 0.1f, 1} : eng::Color{0.15f, 0.12f, 0.12f, 1}};
    if (k == "Wood") return {shape == Shape::Log ? eng::Color{0.45f, 0.3f, 0.16f, 1} : eng::Color{0.62f, 0.42f, 0.22f, 1}};
    if (k == "Wall") return {shape == Shape::Metal ? eng::Color{0.68f, 0.71f, 0.76f, 1} : eng::Color{0.5f, 0.5f, 0.52f, 1}};
    return {{0.42f, 0.27f, 0.14f, 1}};
}

void addMover(eng::GameObject& obj, const Mover& m) {
    auto& ms = obj.addComponent<MovementScript>();
    ms.rotate = m.rotate;
    ms.X = m.X;
    ms.Y = m.Y;
    ms.rotVal = {m.rotMin, m.rotMax};
    ms.moveXVal = m.moveXVal;
    ms.moveYVal = m.moveYVal;
    ms.moveTime = m.moveTime;
    ms.dontDestroy = m.dontDestroy;
}

/// Root at the element's place with its mover, and its group at the offset.
eng::GameObject& addRoot(eng::Scene& scene, eng::GameObject* parent, const char* name, const LevelElement& e,
                         eng::GameObject*& group) {
    eng::GameObject& root = scene.createObject(name, parent);
    root.transform().setLocalPosition(e.position);
    root.transform().setLocalRotation(eng::Quat::euler(0, 0, e.rotation));
    if (e.mover) addMover(root, *e.mover);
    group = &scene.createObject("Group", &root);
    group->transform().setLocalPosition({e.offset.x, e.offset.y, 0});
    return root;
}

/// A piece: a box of `size` at `at` in the group, with a body frozen until a hit frees it.
eng::GameObject& addPiece(eng::Scene& scene, eng::GameObject& group, const std::string& name, const char* tag,
                          eng::Vec3 at, eng::Vec3 size, const Look& look, bool trigger, bool kinematic) {
    eng::GameObject& piece = scene.createObject(name, &group);
    piece.tag = tag;
    piece.transform().setLocalPosition(at);
    piece.transform().setLocalScale(size);
    auto& rb = piece.addComponent<eng::Rigidbody>();
    rb.setUseGravity(false);
    rb.setConstraints(eng::RigidbodyConstraints::FreezeAll);
    rb.setKinematic(kinematic);
    auto& col = piece.addComponent<eng::BoxCollider>();
    col.setTrigger(trigger);
    auto& mr = piece.addComponent<eng::MeshRenderer>();
    mr.mesh = unitBox();
    mr.material.color = look.color;
    return piece;
}

int defaultPieces(const char* kind) {
    const std::string k = kind;
    if (k == "Target") return 4;
    if (k == "Boss") return 6;
    return 1;
}

/// Splits the group's box into a grid of `count` pieces, row by row from the top left.
void addPieces(eng::Scene& scene, eng::GameObject& group, const char* kind, const char* tag, const LevelElement& e) {
    int count = e.pieces > 0 ? e.pieces : defaultPieces(kind);
    int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    int rows = (count + cols - 1) / cols;
    eng::Vec3 cell{e.size.x / static_cast<float>(cols), e.size.y / static_cast<float>(rows), e.size.z};
    Look look = lookOf(kind, e.shape);
    for (int i = 0; i < count; ++i) {
        int c = i % cols, r = i / cols;
        eng::Vec3 at{-e.size.x * 0.5f + cell.x * (static_cast<float>(c) + 0.5f),
                     e.size.y * 0.5f - cell.y * (static_cast<float>(r) + 0.5f), 0};
        addPiece(scene, group, std::string(kind) + "Piece" + std::to_string(i), tag, at, cell, look, true, false);
    }
}

eng::GameObject& placeTarget(eng::Scene& scene, eng::GameObject* parent, const LevelElement& e) {
    eng::GameObject* group = nullptr;
    eng::GameObject& root = addRoot(scene, parent, "Target", e, group);
    root.tag = "TargetParent";
    addPieces(scene, *group, "Target", "Target", e);
    return root;
}

void placeDanger(eng::Scene& scene, const LevelElement& e) {
    eng::GameObject* group = nullptr;
    addRoot(scene, nullptr, "Danger", e, group);
    addPieces(scene, *group, "Danger", "Danger", e);
}

void placeWood(eng::Scene& scene, const LevelElement& e) {
    eng::GameObject* group = nullptr;
    addRoot(scene, nullptr, "Wood", e, group);
    addPiece(scene, *group, "Plank", "Wood", {}, e.size, lookOf("Wood", e.shape), true, true);
}

void placeWall(eng::Scene& scene, const LevelElement& e) {
    eng::GameObject* group = nullptr;
    addRoot(scene, nullptr, "Wall", e, group);
    addPiece(scene, *group, "Block", "Wall", {}, e.size, lookOf("Wall", e.shape), false, true);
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

void placeBoss(eng::Scene& scene, const Boss& b) {
    eng::GameObject* group = nullptr;
    eng::GameObject& root = addRoot(scene, nullptr, "Boss", b.body, group);
    root.tag = "BossParent";
    auto& record = root.addComponent<BossScript>();
    record.health = b.health;
    record.damage = b.damage;
    record.noOfAxeRequired = b.noOfAxeRequired;
    addPieces(scene, *group, "Boss", "Boss", b.body);
}

void addBackdrop(eng::Scene& scene) {
    // A wall behind everything, so a miss drops off it instead of flying on.
    eng::GameObject& back = scene.createObject("BackWall");
    back.tag = "Wall";
    back.transform().setLocalPosition({0, 0, LevelStage::backWallZ});
    back.addComponent<eng::BoxCollider>().setSize({30, 30, 1});
    scene.createObject("Directional Light").addComponent<eng::DirectionalLight>();
    eng::GameObject& backdrop = scene.createObject("Backdrop");
    backdrop.transform().setLocalPosition({0, 0, LevelStage::backdropZ});
    backdrop.transform().setLocalScale({14, 12, 0.2f});
    auto& mr = backdrop.addComponent<eng::MeshRenderer>();
    mr.mesh = unitBox();
    mr.material.color = {0.3f, 0.48f, 0.3f, 1};
    eng::GameObject& ground = scene.createObject("Ground");
    ground.transform().setLocalPosition({0, -6.5f, LevelStage::backdropZ * 0.5f});
    ground.transform().setLocalScale({14, 2, LevelStage::backdropZ + 2});
    auto& gr = ground.addComponent<eng::MeshRenderer>();
    gr.mesh = unitBox();
    gr.material.color = {0.35f, 0.28f, 0.18f, 1};
}

}  // namespace

void buildLevelObjects(eng::Scene& scene, const LevelData& level) {
    for (const auto& e : level.targets) placeTarget(scene, nullptr, e);
    for (const auto& e : level.wood) placeWood(scene, e);
    for (const auto& e : level.danger) placeDanger(scene, e);
    for (const auto& e : level.walls) placeWall(scene, e);
    for (const auto& g : level.randomTargets) placeRandomGroup(scene, g);
    if (level.boss) placeBoss(scene, *level.boss);
}

eng::TemplateRef makeLevelAxeTemplate() {
    eng::TemplateRef axe = makeAxeTemplate();
    // Quick and precise: a fast flight and a narrow blade, so a gap beside a plank or a bomb
    // can be hit.
    if (auto* controller = axe->root().getComponentInChildren<AxeController>(true)) controller->moveSpeed = 30;
    if (eng::Transform* blade = axe->root().transform().child(1))
        if (auto* edge = blade->gameObject().getComponent<eng::BoxCollider>()) edge->setSize({0.3f, 0.3f, 0.5f});
    return axe;
}

void buildLevelScene(eng::Scene& scene, const LevelData& level) {
    LevelBase base = buildLevelBase(scene);
    base.camera->orthographicSize = LevelStage::orthographicSize;
    base.camera->transform().setPosition({0, 0, LevelStage::cameraZ});
    base.controller->axe = makeLevelAxeTemplate();
    addBackdrop(scene);
    buildLevelObjects(scene, level);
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
    if (!file.ok()) {
        eng::Log::error("Level " + std::to_string(level) + " refused:\n" + file.message());
        return false;
    }
    buildLevelScene(scene, *file.level);
    return true;
}

}  // namespace content
