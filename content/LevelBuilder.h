#pragma once
// Turns a level's data into the object hierarchy the gameplay code relies on:
//
//   Target (tag "TargetParent", MovementScript)   at position, turned by rotation
//     Group                                       at offset
//       Piece 0..n-1 (tag "Target")               Rigidbody, trigger BoxCollider, MeshRenderer
//   Danger  -> Group -> pieces tagged "Danger"    (the root is untagged: it is not to be cleared)
//   Wood    -> Group -> Plank tagged "Wood"       kinematic body, trigger collider
//   Wall    -> Group -> Block tagged "Wall"       kinematic body, solid collider
//   RandomTarget (RandomTarget, childCount 3) -> three Target roots, the first one active
//   Boss (tag "BossParent", BossScript, MovementScript) -> Group -> pieces tagged "Boss"
//
// Pieces start without gravity and with every axis frozen; a hit frees them.
#include "content/LevelFile.h"
#include "engine/core/Scene.h"

namespace content {

/// World depths and sizes the level scenes share.
struct LevelStage {
    static constexpr float cameraZ = 0;           ///< the camera stands at the origin, looking along +z
    static constexpr float orthographicSize = 6;  ///< half the view height, world units
    static constexpr float backWallZ = 22;        ///< a wall behind everything that stops a miss
    static constexpr int piecesLayer = 8;         ///< physics layer of every element's pieces
};

/// The sky and the sun of a level: the morning for the first levels, then noon, a golden
/// afternoon, sunset, an autumn dusk and a winter day for the last ten.
struct Backdrop {
    eng::Color sky;  ///< the camera's background, from which the sky and hills are painted
    eng::Color sun;  ///< the light's colour
    float ambient;   ///< scale of the light's ambient
};
[[nodiscard]] Backdrop backdropOf(int level);

/// Adds the level's objects (targets, wood, danger, walls, random groups, boss) at the top
/// level of `scene`, in that order.
void buildLevelObjects(eng::Scene& scene, const LevelData& level);

/// The axe template of the level scenes: the game's axe, tuned to fly fast with a narrow blade.
[[nodiscard]] eng::TemplateRef makeLevelAxeTemplate();

/// A whole level scene: camera, light, backdrop, the level's objects, the throw input with
/// the axe template, and the level canvas (with the boss bar set to the boss's health).
void buildLevelScene(eng::Scene& scene, const LevelData& level);

/// Level scene `level` from its file in assets/levels. A refused file is logged as an error
/// naming the file, the element and the field, and leaves the scene empty: false.
[[nodiscard]] bool buildLevelSceneFromFile(eng::Scene& scene, int level);

}  // namespace content
