#pragma once
// Meshes built in code, in world units. Discs face the camera: their axis is z and their
// front face is at -z (the camera looks along +z). Each call builds a new mesh, so
// callers can share one result between renderers or keep their own.
#include <vector>
#include "engine/render/MeshRenderer.h"

namespace art {

/// One breakable piece: its mesh is relative to `center`, where the piece's object (and
/// its body) stands in the parent's frame; `halfExtents` bound the mesh for a box collider.
struct Piece {
    eng::MeshRef mesh;
    eng::Vec3 center;
    eng::Vec3 halfExtents;
};

/// A box centred on the origin; each face's texture repeats once per `uvTile` world units.
eng::MeshRef box(eng::Vec3 size, float uvTile = 0);
/// A box for grained wood: like `box`, with the texture's u turned to run along the longer
/// side of each face, so a standing plank's grain runs up it.
eng::MeshRef plankBox(eng::Vec3 size, float uvTile = 0);
/// A log slice: face textures map over the disc, the rim samples the texture's edge (bark).
eng::MeshRef disc(float radius, float thickness, int segments = 48);
/// The disc cut into `count` wedges (first one starting at `startDegrees`), each its own mesh.
std::vector<Piece> discWedges(float radius, float thickness, int count, float startDegrees = 90);
/// A sphere with longitude/latitude u/v (u around y, v = 0 at the top).
eng::MeshRef sphere(float radius, int rings = 18, int segments = 28);
/// The sphere cut into `count` segments around y (like an orange), each its own mesh.
std::vector<Piece> sphereSegments(float radius, int count, int rings = 10);
/// A cylinder along y, centred, `segments` sides.
eng::MeshRef cylinder(float radius, float height, int segments = 12);
/// The bomb's fuse: a short curved cord rising from the origin (along +y).
eng::MeshRef fuse();
/// Axe handle along y, from -0.5 to 0.5 (grip at the bottom); texture: axeHandle().
eng::MeshRef axeHandleMesh();
/// Axe head at the top of the handle, its edge pointing +z; texture: steel().
eng::MeshRef axeHeadMesh();

}  // namespace art
