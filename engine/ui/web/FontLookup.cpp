// The browser's text face: the requested one of the bundled faces, each cut to the glyphs
// the game's texts in its languages use.
#include "engine/ui/FontLookup.h"
#include "engine/platform/Platform.h"

namespace eng {

std::optional<FontFace> findTextFace() {
    return FontFace{Paths::assetsDir() + "/fonts/" + requestedTextFace().bundledFile, 0};
}

}  // namespace eng
