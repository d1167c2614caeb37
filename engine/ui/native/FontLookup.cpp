// The desktop's text face: fontconfig's match for a sans-serif face that covers Chinese
// ("sans-serif" alone gives DejaVu, which draws Chinese as boxes).
#include "engine/ui/FontLookup.h"
#include <fontconfig/fontconfig.h>
#include "engine/core/Log.h"

namespace eng {

namespace {

constexpr const char* kTextPattern = "sans-serif:lang=zh-cn";

std::optional<FontFace> lookUp() {
    FcPattern* pat = FcInit() ? FcNameParse(reinterpret_cast<const FcChar8*>(kTextPattern)) : nullptr;
    if (!pat) {
        Log::error(std::string("Font: fontconfig has no match for '") + kTextPattern + "'");
        return std::nullopt;
    }
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pat, &result);
    std::optional<FontFace> face;
    if (found) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
            face = FontFace{reinterpret_cast<const char*>(file), 0};
            int index = 0;
            if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) face->index = index;
        }
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pat);
    if (!face) Log::error(std::string("Font: fontconfig has no match for '") + kTextPattern + "'");
    return face;
}

}  // namespace

std::optional<FontFace> findTextFace() {
    // Looked up once: reading fontconfig's configuration and caches takes tens of
    // milliseconds, which a warm-up thread can spend while the window opens.
    static const std::optional<FontFace> face = lookUp();
    return face;
}

}  // namespace eng
