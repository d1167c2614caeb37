#pragma once
// Where the text face comes from: one function per platform backend (engine/ui/<platform>/).
// Which face is the game's to say (its table of languages); the engine only finds it.
#include <optional>
#include <string>

namespace eng {

struct FontFace {
    std::string file;
    int index = 0;  ///< face within a collection (.ttc)
};

/// The face the game asks for: a fontconfig pattern on the desktop, a file of the bundled
/// faces (assets/fonts) in the browser.
struct TextFaceRequest {
    std::string pattern = "sans-serif";
    std::string bundledFile = "text.ttf";
    bool operator==(const TextFaceRequest&) const = default;
};

/// Asks for the face text is drawn with from now on. Ask before the first text is drawn;
/// a renderer that already drew text opens the new face at its next text.
void requestTextFace(TextFaceRequest request);
[[nodiscard]] TextFaceRequest requestedTextFace();

/// The face the request names; nullopt (error logged) when the platform has none. Safe from
/// any thread; a backend may look each request up once and keep it.
[[nodiscard]] std::optional<FontFace> findTextFace();

}  // namespace eng
