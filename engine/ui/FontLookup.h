#pragma once
// Where the text face comes from: one function per platform backend (engine/ui/<platform>/).
#include <optional>
#include <string>

namespace eng {

struct FontFace {
    std::string file;
    int index = 0;  ///< face within a collection (.ttc)
};

/// The one face all text is drawn with, able to draw Chinese as well as Latin text;
/// nullopt (error logged) when the platform has none. Safe from any thread; a backend may
/// look it up once and keep it.
[[nodiscard]] std::optional<FontFace> findTextFace();

}  // namespace eng
