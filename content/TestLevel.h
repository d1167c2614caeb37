#pragma once
// A small level built in code: camera, canvas, throw input and a few targets, wood, a
// danger object, walls, or a boss. The game's levels come from their files; tests build
// this one, and their own arrangements from the same parts.
//
// Layout of a target (danger and boss alike):
//   root  [TargetParent | BossParent]      optional MovementScript, BossScript on a boss
//     Group
//       Piece ... [Target | Danger | Boss]  Rigidbody (frozen, no gravity), trigger
//                                           BoxCollider, MeshRenderer
#include <optional>
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "game/MovementScript.h"

class ButtonCanvas;
class GameController;
namespace eng {
class Camera;
}

namespace content {

struct LevelBase {
    eng::Camera* camera = nullptr;
    ButtonCanvas* canvas = nullptr;
    GameController* controller = nullptr;
};

/// Camera at the origin looking along +z, the canvas, and the throw input with the axe.
LevelBase buildLevelBase(eng::Scene& scene);

struct ElementSpec {
    eng::Vec3 position{};
    eng::Vec3 size{1.6f, 1.6f, 0.5f};     ///< world units: width, height, depth of the group
    int columns = 2;                      ///< pieces across
    int rows = 2;                         ///< pieces down
    std::optional<MovementScript> mover;  ///< copied onto the root
};

/// A target: root tagged "TargetParent", pieces tagged "Target".
eng::GameObject& addTarget(eng::Scene& scene, const ElementSpec& element);
/// A danger object: untagged root, pieces tagged "Danger".
eng::GameObject& addDanger(eng::Scene& scene, const ElementSpec& element);
/// Wood: untagged root, one plank tagged "Wood" (trigger, no body that shatters).
eng::GameObject& addWood(eng::Scene& scene, const ElementSpec& element);
/// A solid wall tagged "Wall".
eng::GameObject& addWall(eng::Scene& scene, const eng::Vec3& position, const eng::Vec3& size);
/// The boss: root tagged "BossParent" with its BossScript, pieces tagged "Boss". Sets the
/// canvas's boss slider to the range [0, health] at full health.
eng::GameObject& addBoss(eng::Scene& scene, const ElementSpec& element, float health, float damage,
                         int noOfAxeRequired);

/// The level of that number: three targets, wood, a danger object and a back wall; every
/// fifth level a boss instead of the targets.
void buildTestLevel(eng::Scene& scene, int level);

// Looks, apart so they can be replaced.
[[nodiscard]] eng::MeshRef boxMesh(const eng::Vec3& size);

}  // namespace content
