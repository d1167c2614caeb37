#pragma once
// The throwables' looks, painted and modelled in code: one style per kind of axe (its
// head's shape, its colours, the length of its handle), drawn as a picture for the menus
// and the HUD and built as the 3D head the level throws. Only the look: the flight and the
// blade's collider are the same for every kind.
#include <string>
#include <vector>
#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"

namespace art {

enum class HeadShape {
    Bit,        ///< one curved edge, flaring from the eye (the woodsman's axe)
    Hatchet,    ///< a small bit with a hammer poll behind the eye
    DoubleBit,  ///< two edges, one each side of the eye
    Tomahawk,   ///< a narrow blade and a spike behind
    Cleaver,    ///< a broad rectangular blade
    Bearded,    ///< a long lower "beard" hooking down from the edge
};

struct AxeStyle {
    std::string name;  ///< picture and mesh names ("axe_icon_hatchet")
    HeadShape shape = HeadShape::Bit;
    eng::Color handleLight, handleDark;  ///< the handle's grain, light and dark
    eng::Color steelLight, steelDark;    ///< the head, edge and back
    float handleLength = 1.0f;           ///< of the woodsman's handle
};

/// The axe as a 64 x 64 picture (handle from the bottom left, head at the top right).
eng::PictureRef axePicture(const AxeStyle& style);
/// The head as a mesh around the handle's top (the profile in the plane of the handle and
/// the edge), sized for a handle of length 1 like art::axeHeadMesh.
eng::MeshRef axeHeadMesh(const AxeStyle& style);

}  // namespace art
