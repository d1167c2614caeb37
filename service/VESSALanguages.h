#pragma once
// The languages the game speaks: one table, the shipped resource "localizations/languages"
// (one line a language: code, name, string-table column, desktop face, browser face, the
// system locales that choose it). The command line, the start-up, the browser page, the
// string lookup and the text face all read it; a new language is one line here and one
// column in the string tables (docs/extending.md).
#include <string>
#include <string_view>
#include <vector>

namespace Vessa {

struct Language {
    std::string code;                  ///< "en", "zh", "ja": --lang and ?lang=
    std::string name;                  ///< in the language itself
    int column = 1;                    ///< field of the string tables its texts stand in
    std::string face;                  ///< fontconfig pattern of the desktop's text face
    std::string webFace;               ///< face file of the browser build, in assets/fonts
    std::vector<std::string> locales;  ///< system languages that choose it; the first for --lang
};

class VESSALanguages {
public:
    static constexpr const char* TAG = "VESSALanguages adver";
    static constexpr const char* RES_LANGUAGES = "localizations/languages";

    /// Every language, the default first. Read once per assets folder; a missing or broken
    /// resource is logged and stands for English and Chinese as the string table serves
    /// them without it (columns 1 and 2).
    [[nodiscard]] static const std::vector<Language>& all();
    /// The language of a code; none for an unknown code.
    [[nodiscard]] static const Language* byCode(std::string_view code);
    /// The language a system language chooses ("zh_CN.UTF-8" -> Chinese); the default for
    /// any locale no line names, and for the empty one.
    [[nodiscard]] static const Language& forLocale(const std::string& locale);
    /// "en, zh or ja", for messages.
    [[nodiscard]] static std::string codeList();
    /// Reads a table text; the errors it found (each "line <n>: <problem>") in `errors`.
    [[nodiscard]] static std::vector<Language> parse(std::string_view text, std::vector<std::string>& errors);

private:
    static const Language* byCodeIn(const std::vector<Language>& list, std::string_view code);
};

}  // namespace Vessa
