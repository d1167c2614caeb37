#pragma once
// The axe template every tap instantiates:
//
//   AxeRoot
//     Axe [Player]        AxeController, Rigidbody, AudioSource, MeshRenderer (handle)
//       Head              MeshRenderer
//         HitPoint        where hit effects appear
//           Fire          inactive; shown in boss levels
//     Blade [Player]      BladeProxy, Rigidbody, BoxCollider (solid): the axe's only contact
#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

namespace content {

/// Height of the blade above the axe root, world units. With the throw input's axeOffset
/// of 0.6 the blade flies at the tapped height.
inline constexpr float kBladeLift = 0.6f;

[[nodiscard]] eng::TemplateRef makeAxeTemplate();

// The parts, apart so the look can be replaced without touching the layout.
[[nodiscard]] eng::MeshRef axeHandleMesh();
[[nodiscard]] eng::MeshRef axeHeadMesh();

}  // namespace content
