#pragma once
// A scene that shows the art together (targets, wood, a bomb, walls, an axe, the HUD): for
// looking at the art, for render tests and the render benchmark.
namespace eng {
class Scene;
class GameObject;
}  // namespace eng

namespace art {

/// Fills `scene` with a camera at the origin looking along +z, a light, a painted target,
/// a log slice with a stuck axe, a bomb, walls and a HUD canvas.
void buildShowcase(eng::Scene& scene);

/// A target of the level layout: root -> group -> wedge pieces with renderers, at `pos`.
eng::GameObject& addTarget(eng::Scene& scene, float x, float y, float z, float radius);

}  // namespace art
