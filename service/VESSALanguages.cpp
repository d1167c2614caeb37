/*
 * Turns the shipped table text into Language rows and answers lookups by code and by locale. all()
 * reads the resource through parse(), keeps the result per assets folder and swaps in the built-in
 * pair when the text gives an error or no row. byCode(), forLocale() and codeList() go through
 * all(), so whichever runs first does the reading. Row order matters, because the first row is the
 * default language.
 */
#include "service/VESSALanguages.h"
#include <charconv>
#include <map>
#include "engine/platform/Platform.h"
#include "service/VESSAUtil.h"

namespace Vessa {

namespace {

std::string_view trim(std::string_view s) {
    constexpr std::string_view blank = " \t\r";
    const auto begin = s.find_first_not_of(blank);
    if (begin == std::string_view::npos) return {};
    return s.substr(begin, s.find_last_not_of(blank) - begin + 1);
}

// Gives at least one piece and keeps empty ones: "a||b" split at '|' gives three, so parse() can
// count fields exactly. The pieces are views into `s`, which must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (std::size_t from = 0;;) {
        const auto at = s.find(sep, from);
        out.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

/// What the string table serves when the shipped table cannot be read: English, and
/// Chinese for the Chinese locales.
std::vector<Language> builtIn() {
    // English stands first because forLocale() falls back to the first row.
    return {{"en", "English", 1, "WenQuanYi Micro Hei:lang=zh-cn", "text.ttf", {"en_US"}},
            {"zh",
             "中文",
             2,
             "WenQuanYi Micro Hei:lang=zh-cn",
             "text.ttf",
             {"zh_CN", "zh", "zh_TW", "zh_HK", "zh-CN", "zh-TW", "zh-HK", "zh_SG", "zh-Hans", "zh-Hant"}}};
}

}  // namespace

// A bad line is reported and left out while reading goes on, so one pass names each bad line.
std::vector<Language> VESSALanguages::parse(std::string_view text, std::vector<std::string>& errors) {
    std::vector<Language> out;
    int lineNo = 0;
    for (std::string_view raw : split(text, '\n')) {
        ++lineNo;
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        auto fail = [&](const std::string& problem) {
            errors.push_back("line " + std::to_string(lineNo) + ": " + problem);
        };
        const auto f = split(line, '|');
        if (f.size() != 6) {
            fail("needs 6 fields (code|name|column|face|web face|locales), has " + std::to_string(f.size()));
            continue;
        }
        Language l;
        l.code = std::string(trim(f[0]));
        l.name = std::string(trim(f[1]));
        const std::string_view column = trim(f[2]);
        // from_chars stops at the first character it cannot use: "2x" leaves `p` before the x and
        // is refused, as are an empty field and 0.
        auto [p, ec] = std::from_chars(column.data(), column.data() + column.size(), l.column);
        if (ec != std::errc() || p != column.data() + column.size() || l.column < 1) {
            fail("column \"" + std::string(column) + "\" is not a field number from 1");
            continue;
        }
        l.face = std::string(trim(f[3]));
        l.webFace = std::string(trim(f[4]));
        // Two blanks in a row give an empty piece, which is dropped here.
        for (std::string_view loc : split(trim(f[5]), ' '))
            if (!trim(loc).empty()) l.locales.emplace_back(trim(loc));
        if (l.code.empty() || l.face.empty() || l.webFace.empty() || l.locales.empty()) {
            fail("code, face, web face and locales must not be empty");
            continue;
        }
        // Only rows accepted so far are searched, so the first good line with a code stays.
        if (byCodeIn(out, l.code)) {
            fail("the code " + l.code + " comes twice");
            continue;
        }
        out.push_back(std::move(l));
    }
    // A text of nothing but comments and blank lines would otherwise come back empty without a
    // reason.
    if (out.empty() && errors.empty()) errors.push_back("line " + std::to_string(lineNo) + ": lists no language");
    return out;
}

const Language* VESSALanguages::byCodeIn(const std::vector<Language>& list, std::string_view code) {
    for (const Language& l : list)
        if (l.code == code) return &l;
    return nullptr;
}

const std::vector<Language>& VESSALanguages::all() {
    // Tests point the assets elsewhere; each folder's table is read once.
    static std::map<std::string, std::vector<Language>> read;
    const std::string key = eng::Paths::resourcesPath();
    if (auto it = read.find(key); it != read.end()) return it->second;
    std::vector<std::string> errors;
    std::vector<Language> list;
    if (OptString text = VESSAUtil::getStringFromAssets(RES_LANGUAGES)) list = parse(*text, errors);
    // One bad line discards the whole table, good rows included. The built-in list is never empty,
    // so forLocale() can rely on front().
    if (list.empty() || !errors.empty()) {
        for (const std::string& e : errors)
            VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_ERROR, TAG, "localizations/languages: " + e);
        VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_ERROR, TAG, "no table of languages: English and Chinese only");
        list = builtIn();
    }
    // Map entries do not move when another folder's table is added, so references and Language
    // pointers handed out earlier stay valid.
    return read.emplace(key, std::move(list)).first->second;
}

const Language* VESSALanguages::byCode(std::string_view code) {
    return byCodeIn(all(), code);
}

const Language& VESSALanguages::forLocale(const std::string& locale) {
    // Cuts the encoding and the modifier: "zh_CN.UTF-8" becomes "zh_CN". The comparison below is
    // exact, and the first row naming the locale wins.
    const std::string base = locale.substr(0, locale.find_first_of(".@"));
    const auto& list = all();
    for (const Language& l : list)
        for (const std::string& loc : l.locales)
            if (loc == base) return l;
    return list.front();
}

// With three rows the separators are nothing, ", " and " or "; with two, nothing and " or ".
std::string VESSALanguages::codeList() {
    std::string out;
    const auto& list = all();
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i == 0 ? "" : i + 1 == list.size() ? " or " : ", ") + list[i].code;
    return out;
}

}  // namespace Vessa
