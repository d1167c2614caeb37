// The desktop's text face: fontconfig's match for the requested pattern (the game names a
// face that covers its language: "sans-serif" alone gives DejaVu, which draws Chinese as
// boxes).
#include "engine/ui/FontLookup.h"
#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>
#include "engine/core/Log.h"

namespace eng {

namespace {

std::optional<FontFace> lookUp(const std::string& pattern) {
    const char* kTextPattern = pattern.c_str();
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
    // Each pattern is looked up once: reading fontconfig's configuration and caches takes
    // tens of milliseconds, which a warm-up thread can spend while the window opens.
    static std::mutex lock;
    static std::map<std::string, std::optional<FontFace>> found;
    const std::string pattern = requestedTextFace().pattern;
    std::lock_guard<std::mutex> hold(lock);
    auto it = found.find(pattern);
    if (it == found.end()) it = found.emplace(pattern, lookUp(pattern)).first;
    return it->second;
}

}  // namespace eng
