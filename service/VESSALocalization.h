#pragma once
// Localized strings from two shipped resources, the service layer's
// "localizations/vessastring" and the game's "localizations/string", in the languages of
// the table of languages (VESSALanguages: English, Chinese, Japanese, each with its column).
// Built on first lookup; a missing translation falls back to English, a missing id to the id.
//
// Resource lines: `id|English|Chinese|Japanese`; "#" starts a comment line; "\n" in a text
// is a line break; a later line for the same id replaces the earlier one. A lookup that falls
// back says so once per id and kind, not at every lookup (labels look up every frame).
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "service/VESSAUtil.h"

namespace Vessa {

class VESSALocalization {
public:
    static constexpr const char* TAG = "VESSALocalization adver";
    static constexpr std::int32_t STRING_ENGLISH = 1;
    static constexpr std::int32_t STRING_CHINESE = 2;
    static constexpr std::int32_t STRING_DEFAULT = 1;
    static constexpr const char* RES_VESSA_STRINGS = "localizations/vessastring";
    static constexpr const char* RES_GAME_STRINGS = "localizations/string";

    /// Id -> the fields of its line (0 the id as written, 1 English, 2 Chinese, 3 Japanese),
    /// untrimmed.
    using StringTable = std::map<std::string, std::vector<std::string>>;

    /// The text to show for `id` in the device's language (built on first call).
    [[nodiscard]] static std::string getString(const std::string& id);
    /// Builds the table from both resources and picks the language, once per process.
    static void init();
    /// Adds one resource's lines to the table (made empty first if absent); none and the
    /// empty text add nothing.
    static void parseStringData(const OptString& stringRes);
    /// The trimmed English text of `itemList`, or `id` when there is none.
    [[nodiscard]] static std::string getDefault(const std::string& id, const std::vector<std::string>& itemList);

    /// `id` has a text of its own in the language served: `getString` needs no fallback.
    [[nodiscard]] static bool hasText(const std::string& id);

    /// The table; none before the first lookup.
    [[nodiscard]] static const std::optional<StringTable>& stringData() { return state().m_stringData; }
    /// The field index served: 1 until the table is built, then the column of the system
    /// language's row in the table of languages.
    [[nodiscard]] static std::int32_t currentLanguageIndex() { return state().m_currentLanguageIndex; }
    /// Back to "not built" (tests).
    static void reset() { state() = State{}; }

private:
    struct State {
        std::optional<StringTable> m_stringData;
        std::int32_t m_currentLanguageIndex = STRING_DEFAULT;
        /// Fallback lines already written.
        std::set<std::string> m_reported;
    };
    static State& state();
};

}  // namespace Vessa
