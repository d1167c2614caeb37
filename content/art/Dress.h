#pragma once
// Puts the art on a level scene that was built with plain boxes: every piece of a target,
// danger object, boss, wood and wall keeps its object, body and collider and gets the mesh
// and material of its kind (the pieces of a target together form one painted disc, each
// piece its own wedge of it). Only renderers change, so play is the same with or without.
namespace eng {
class Engine;
class Scene;
}  // namespace eng

namespace art {

void dressLevel(eng::Scene& scene);

/// Dresses every scene right after it is built, before its first frame.
void installSceneDressing(eng::Engine& engine);

}  // namespace art
