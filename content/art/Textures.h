#pragma once
// Textures painted in code. Each is made once per process and shared; rows top to bottom.
#include "engine/render/MeshRenderer.h"

namespace art {

eng::TextureRef plankWood();      ///< planks with grain along u and a knot or two
eng::TextureRef logSlice();       ///< end grain: growth rings, cracks, bark at the edge (disc faces, u/v over the disc)
eng::TextureRef bark();           ///< rim of a log slice: u around, v across
eng::TextureRef targetFace();     ///< red and cream rings painted on a log slice
eng::TextureRef targetFaceHit();  ///< the same, darkened and cracked (after a hit)
eng::TextureRef targetBoard();    ///< the rings painted on a square board of planks
eng::TextureRef bombSkin();       ///< black iron with red hazard stripes (sphere u/v)
eng::TextureRef bombSkinHit();    ///< charred, with glowing cracks
eng::TextureRef bombFace();       ///< a bomb seen from the front, shading painted in (flat discs, planar u/v)
eng::TextureRef bombFaceHit();    ///< the same bomb charred and cracked, glowing
eng::TextureRef barrel();         ///< a red powder keg with hazard stripes, seen from the front
eng::TextureRef stoneWall();      ///< grey bricks and mortar
eng::TextureRef metalWall();      ///< riveted steel plates
eng::TextureRef bossFace();       ///< carved angry face on an iron-rimmed shield (the first boss's)
/// The face of boss `which` (0 for level 10's, 9 for level 100's): each its own wood, rim,
/// eyes, brows and mouth.
eng::TextureRef bossFace(int which);
[[nodiscard]] int bossLookCount();
eng::TextureRef steel();      ///< brushed steel with a bright edge towards u = 1 (axe head)
eng::TextureRef axeHandle();  ///< pale ash wood with a leather grip towards v = 1

}  // namespace art
