#pragma once
// The look of the user interface: one palette and pictures painted in code. Widgets tint
// pictures with their colour, so the pictures are mostly light.
#include "engine/core/Math.h"
#include "engine/ui/Widgets.h"

namespace art {

namespace ui {
inline constexpr eng::Color kCream{0.99f, 0.95f, 0.85f, 1};        ///< texts, panel faces
inline constexpr eng::Color kGold{1.0f, 0.82f, 0.3f, 1};           ///< score, highlights
inline constexpr eng::Color kWood{0.78f, 0.5f, 0.25f, 1};          ///< buttons
inline constexpr eng::Color kDarkWood{0.36f, 0.2f, 0.08f, 1};      ///< edges, outlines
inline constexpr eng::Color kRed{0.86f, 0.2f, 0.14f, 1};           ///< danger, the boss bar
inline constexpr eng::Color kGreen{0.38f, 0.72f, 0.3f, 1};         ///< go, retry
inline constexpr eng::Color kSpentAxe{0.25f, 0.2f, 0.18f, 0.45f};  ///< an axe icon already thrown
inline constexpr eng::Color kShade{0.12f, 0.07f, 0.03f, 0.55f};    ///< backdrop behind panels
}  // namespace ui

eng::PictureRef axeIcon();       ///< a small axe, white-tinted wood and steel, 64 x 64
eng::PictureRef woodPanel();     ///< cream face inside a carved wooden frame
eng::PictureRef woodButton();    ///< a plank button with a bevel (tint it to colour it)
eng::PictureRef bossBarFrame();  ///< iron frame with a skull end for the boss's health bar
eng::PictureRef roundBadge();
/// A speaker on a dark disc, 128 x 128: with sound waves when on, struck through when off.
eng::PictureRef speakerPicture(bool on);
/// A five-pointed star, 96 x 96: gold when earned, a dark empty slot when not.
eng::PictureRef starPicture(bool earned);
/// Signed distance to a five-pointed star pointing up (outer radius r, inner ratio).
float starDistance(float x, float y, float r, float inner);
eng::PictureRef menuWall();  ///< the wall behind the menus: upright planks, grain, a dark vignette    ///< a round
                             ///< wooden badge (level number, timer)

}  // namespace art
