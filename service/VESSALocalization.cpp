/*
 * Loads both string resources into one table keyed by trimmed id and serves texts from one column
 * of it. The first getString() or hasText() runs init(), which fills the table and takes the
 * column from the system language's row. getString() tries that column, then English, then the id
 * itself, and logs a fallback once. Fields are stored as split and trimmed only when looked up.
 * Table, column and the set of logged lines share one State, which reset() replaces.
 */
#include "service/VESSALocalization.h"
#include <string_view>
#include "engine/platform/Platform.h"
#include "engine/ui/FontLookup.h"
#include "service/VESSALanguages.h"

namespace Vessa {

namespace {

void log(int type, const std::string& msg) {
    VESSAUtil::VESSALog(type, VESSALocalization::TAG, msg);
}

/// Writes the line the first time it comes up in this process.
void logOnce(std::set<std::string>& reported, int type, const std::string& msg) {
    // The message itself is the key, so a message that contains an id is written once for each id.
    if (reported.insert(msg).second) log(type, msg);
}

/// Unicode white space (what text trimming of the resources' authoring tools removes).
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

/// Decodes the UTF-8 sequence of `len` bytes at `p`; U+FFFD for a malformed one.
char32_t decode(const unsigned char* p, std::size_t len) {
    if (len == 1) return p[0] < 0x80 ? p[0] : 0xFFFD;
    // The mask keeps the payload bits of the lead byte. For E3 80 80, 0xE3 & 0x0F is 3, and two
    // shifts by 6 give U+3000, the ideographic space.
    char32_t c = p[0] & (0xFF >> (len + 1));
    for (std::size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (p[i] & 0x3F);
    }
    return c;
}

// A stray continuation byte counts as length 1; decode() turns it into U+FFFD, which is not white
// space, so trimming stops there.
std::size_t leadLength(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 1;
}

/// Trims leading and trailing white space, reading the text as UTF-8.
std::string trimWhiteSpace(std::string_view s) {
    auto bytes = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t begin = 0, end = s.size();
    while (begin < end) {
        // The minimum keeps a sequence cut off at the end of the text from being read past it.
        std::size_t len = std::min(leadLength(bytes[begin]), end - begin);
        if (!isWhiteSpace(decode(bytes + begin, len))) break;
        begin += len;
    }
    while (end > begin) {
        // Walks back over at most three continuation bytes to the start of the last character,
        // since UTF-8 can only be decoded from its lead byte.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (bytes[start] & 0xC0) == 0x80) --start;
        if (!isWhiteSpace(decode(bytes + start, end - start))) break;
        end = start;
    }
    return std::string(s.substr(begin, end - begin));
}

/// Trims blanks, carriage returns and line feeds only: tabs stay, so "\t#" is no comment.
std::string_view trimLine(std::string_view s) {
    constexpr std::string_view edge = " \r\n";
    std::size_t begin = s.find_first_not_of(edge);
    if (begin == std::string_view::npos) return {};
    return s.substr(begin, s.find_last_not_of(edge) - begin + 1);
}

// Returns at least one field, even for a line without a bar, so the caller may take front().
std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t bar = line.find('|', start);
        fields.emplace_back(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

// Replaces the two characters backslash and n by one line feed, and searches on behind it.
std::string withLineBreaks(std::string text) {
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

}  // namespace

VESSALocalization::State& VESSALocalization::state() {
    static State s;
    return s;
}

void VESSALocalization::init() {
    // The table exists before anything is parsed, so missing resources leave it empty rather than
    // absent and later lookups do not run init() again.
    state().m_stringData.emplace();
    parseStringData(VESSAUtil::getStringFromAssets(RES_VESSA_STRINGS));
    // Read second, so a game line replaces a service line with the same id.
    parseStringData(VESSAUtil::getStringFromAssets(RES_GAME_STRINGS));
    // The column the system's language reads from (English, Chinese, ...), and its face.
    const Language& language = VESSALanguages::forLocale(eng::Device::systemLanguage());
    // Column and face come from the same row, so the face requested belongs to the language shown.
    state().m_currentLanguageIndex = language.column;
    eng::requestTextFace({language.face, language.webFace});
}

void VESSALocalization::parseStringData(const OptString& stringRes) {
    if (VESSAUtil::isNullorEmptyString(stringRes)) return;
    auto& table = state().m_stringData;
    if (!table) table.emplace();
    std::string_view text = *stringRes;
    std::size_t start = 0;
    // `<=` lets the last line through without a line feed; `start` then becomes size + 1 and ends
    // the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimLine(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string> fields = splitFields(line);
        // The key is a trimmed copy taken before the fields are moved; field 0 keeps the id as
        // written.
        std::string id = trimWhiteSpace(fields.front());
        (*table)[id] = std::move(fields);
    }
}

std::string VESSALocalization::getString(const std::string& id) {
    if (!state().m_stringData) init();
    const auto& table = state().m_stringData;
    auto& reported = state().m_reported;
    if (!table) {
        logOnce(reported, VESSAUtil::LOG_TYPE_ERROR, "init fail.");
        return id;
    }
    auto it = table->find(id);
    if (it == table->end()) {
        logOnce(reported, VESSAUtil::LOG_TYPE_ERROR, "can not find this id " + id);
        return id;
    }
    const auto& fields = it->second;
    auto index = static_cast<std::size_t>(state().m_currentLanguageIndex);
    // A line may be shorter than the column asked for: `id|English|Chinese` has 3 fields, so
    // column 3 falls back to English.
    if (index < fields.size()) {
        std::string text = withLineBreaks(trimWhiteSpace(fields[index]));
        if (!text.empty()) return text;
        logOnce(reported, VESSAUtil::LOG_TYPE_DEBUG, "this language is empty " + id);
    } else {
        logOnce(reported, VESSAUtil::LOG_TYPE_DEBUG, "can not find this language " + id);
    }
    return getDefault(id, fields);
}

// Looks at the current column only, so an id that would be served by the English fallback gives
// false. Nothing is logged here.
bool VESSALocalization::hasText(const std::string& id) {
    if (!state().m_stringData) init();
    // Dereferenced without a check because init() always creates the table.
    const auto& table = state().m_stringData;
    auto it = table->find(id);
    if (it == table->end()) return false;
    auto index = static_cast<std::size_t>(state().m_currentLanguageIndex);
    return index < it->second.size() && !trimWhiteSpace(it->second[index]).empty();
}

std::string VESSALocalization::getDefault(const std::string& id, const std::vector<std::string>& itemList) {
    // The English text is field 1, so a line needs at least two fields to have one.
    if (itemList.size() >= 2) {
        std::string english = trimWhiteSpace(itemList[STRING_DEFAULT]);
        if (!english.empty()) return english;
    }
    return id;
}

}  // namespace Vessa
