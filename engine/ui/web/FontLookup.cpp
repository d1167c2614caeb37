// The browser's text face: the bundled face, cut to the glyphs the game's texts use.
#include "engine/ui/FontLookup.h"
#include "engine/platform/Platform.h"

namespace eng {

std::optional<FontFace> findTextFace() {
    return FontFace{Paths::assetsDir() + "/fonts/text.ttf", 0};
}

}  // namespace eng
