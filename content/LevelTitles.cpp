#include "content/LevelTitles.h"
#include <cctype>
#include <vector>
#include "service/VESSALocalization.h"

namespace content {

namespace {
using Vessa::VESSALocalization;

std::string idOf(const std::string& text) {
    std::string id = "lt.";
    // tolower needs a non-negative value, hence the cast through unsigned char.
    for (char c : text) id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

/// A text of its own in the language served, not the English one it would fall back to.
bool translated(const std::string& id) {
    return VESSALocalization::hasText(id);
}

/// "A, B and C" -> {"A", "B", "C"}.
std::vector<std::string> partsOf(const std::string& title) {
    std::vector<std::string> parts;
    std::string rest = title;
    // Without " and " the list stays empty, which the caller takes as a title that cannot be
    // split.
    if (auto at = rest.rfind(" and "); at != std::string::npos) {
        std::string last = rest.substr(at + 5);
        rest = rest.substr(0, at);
        for (std::size_t from = 0;;) {
            auto comma = rest.find(", ", from);
            parts.push_back(rest.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) break;
            from = comma + 2;
        }
        parts.push_back(last);
    }
    return parts;
}
}  // namespace

std::string levelTitleText(const std::string& title) {
    (void)VESSALocalization::getString("level");  // builds the table on first use
    if (VESSALocalization::currentLanguageIndex() == VESSALocalization::STRING_ENGLISH) return title;
    if (translated(idOf(title))) return VESSALocalization::getString(idOf(title));
    const std::vector<std::string> parts = partsOf(title);
    if (parts.empty()) return title;
    // A title is joined in one language: with a part or a joiner untranslated (a language
    // partly translated) the English title stands whole, spaces and all.
    for (const std::string& p : parts)
        if (!translated(idOf(p))) return title;
    if (!translated("lt.and") || (parts.size() > 2 && !translated("lt.comma"))) return title;
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += VESSALocalization::getString(i + 1 == parts.size() ? "lt.and" : "lt.comma");
        out += VESSALocalization::getString(idOf(parts[i]));
    }
    return out;
}

}  // namespace content
