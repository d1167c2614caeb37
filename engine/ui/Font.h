#pragma once
// Text rasterizing with SDL2_ttf over one CJK-capable face (found by the platform's font
// lookup, FontLookup.h), so English and Chinese texts draw with the same font.
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Math.h"

namespace eng {

/// A line of text as RGBA8 pixels, rows top to bottom, not premultiplied.
struct TextBitmap {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

class Font {
public:
    /// Opens the face `findTextFace` gives; nullptr (error logged) when none opens.
    [[nodiscard]] static std::unique_ptr<Font> open();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Renders bold UTF-8 text `pixelSize` pixels high in `color`; with `outline` > 0 a
    /// dark edge of that many pixels surrounds the glyphs. Empty bitmap for empty text.
    [[nodiscard]] TextBitmap render(const std::string& utf8, int pixelSize, Color color, int outline,
                                    Color outlineColor) const;
    /// The font file that was opened (for logs and tests).
    const std::string& file() const { return file_; }

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string file_;
};

}  // namespace eng
