#pragma once
// The axe template every tap instantiates:
//
//   AxeRoot
//     Axe [Player]        AxeController, Rigidbody, AudioSource, MeshRenderer (handle)
//       Head              MeshRenderer
//         HitPoint        where hit effects appear
//           Fire          inactive; shown in boss levels
//     Blade [Player]      BladeProxy, Rigidbody, BoxCollider (solid): the axe's only contact
#include "content/art/AxeArt.h"
#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"

namespace content {

/// Height of the blade above the axe root, world units. With the throw input's axeOffset
/// of 0.6 the blade flies at the tapped height.
inline constexpr float kBladeLift = 0.6f;

[[nodiscard]] eng::TemplateRef makeAxeTemplate();

// The parts, apart so the look can be replaced without touching the layout.
/// The handle, `length` times the woodsman's (it shortens from the grip, the head stays).
[[nodiscard]] eng::MeshRef axeHandleMesh(float length = 1.0f);
/// The head of a style, its broad side towards the camera when the axe sticks.
[[nodiscard]] eng::MeshRef axeHeadMesh(const art::AxeStyle& style);

}  // namespace content
