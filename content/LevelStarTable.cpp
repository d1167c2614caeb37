/*
 * Reads and writes the table of three-star times, a map from level number to seconds in which 0
 * stands for any time. parseStarTable splits a line into words, checks them in turn and records
 * either a row or one error, so good rows survive beside faulty ones. formatStarTable writes the
 * same form back, and starTable keeps the parsed shipped file through readOncePerPath.
 */
#include "content/LevelStarTable.h"
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "content/ReadOnce.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace content {

namespace {

// The words are views into `line`, so they are valid just as long as the text behind it. A blank
// line gives an empty vector.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        if (end > i) words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool wholeNumber(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// strtod, since not every standard library has from_chars for floating point.
bool secondsIn(std::string_view s, float& out) {
    if (s == "-") {
        out = 0;
        return true;
    }
    // strtod needs a terminating zero, which a string_view into the file's text does not have.
    const std::string text(s);
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    // The end check refuses trailing characters, as in "12s". A written 0 is refused too, so "-"
    // is the way to ask for no time. errno is cleared before the call because strtod leaves it
    // alone on success.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(d) || d <= 0 || d > 99.99) return false;
    out = static_cast<float>(d);
    return true;
}

}  // namespace

float StarTable::secondsOf(int n) const {
    auto it = seconds.find(n);
    return it == seconds.end() ? 0.0f : it->second;
}

StarTable parseStarTable(std::string_view text, const std::string& fileName) {
    StarTable t;
    int lineNo = 0;
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto words = wordsOf(line);
        if (words.empty()) continue;
        auto fail = [&](const std::string& problem) {
            t.errors.push_back(
                std::string(fileName).append(": line ").append(std::to_string(lineNo)).append(": ").append(problem));
        };
        int level = 0;
        float limit = 0;
        // The order matters: words[0] and words[1] exist only after the size check, and the later
        // messages use the level read by the second test. At most one error is recorded a line.
        // For a repeated level emplace changes nothing, so the first row stands.
        if (words.size() != 2) {
            fail("\"" + std::string(trimmed(line)) + "\" is not \"level seconds\"");
        } else if (!wholeNumber(words[0], level) || level < 1) {
            fail("\"" + std::string(words[0]) + "\" is not a level number");
        } else if (!secondsIn(words[1], limit)) {
            fail("level " + std::to_string(level) + ": \"" + std::string(words[1]) +
                 "\" is not a time in seconds (above 0, at most 99.99) or -");
        } else if (!t.seconds.emplace(level, limit).second) {
            fail("level " + std::to_string(level) + " twice");
        }
    }
    return t;
}

std::string formatStarTable(const StarTable& table, const std::vector<std::string>& header) {
    std::string out;
    for (const std::string& h : header) out += (h.empty() ? "#" : "# " + h) + "\n";
    char buf[64];
    for (const auto& [level, limit] : table.seconds) {
        // One decimal is kept, so 12.34 is written as 12.3. A limit of 0 goes out as "-", which
        // secondsIn reads back as 0. The map gives the rows in rising level order.
        if (limit > 0)
            std::snprintf(buf, sizeof buf, "%d %.1f\n", level, static_cast<double>(limit));
        else
            std::snprintf(buf, sizeof buf, "%d -\n", level);
        out += buf;
    }
    return out;
}

std::string starTablePath() {
    return eng::Paths::assetsDir() + "/levels/stars.txt";
}

// Faults are logged but the good rows are still used, unlike the level manifest, where one fault
// refuses the list. A file that cannot be read gives an empty table and no log line.
const StarTable& starTable() {
    const std::string path = starTablePath();
    return readOncePerPath<StarTable>(path, [&] {
        StarTable t;
        if (auto text = eng::Paths::readFile(path)) {
            t = parseStarTable(*text, "stars.txt");
            for (const std::string& e : t.errors) eng::Log::error("Star thresholds: " + e);
        }
        return t;
    });
}

}  // namespace content
