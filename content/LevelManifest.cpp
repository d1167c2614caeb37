/*
 * Turns the text of the level list into numbered entries and keeps the result for the shipped
 * file. parseLevelManifest goes line by line, checks a row's number against the count so far and
 * its source against kSources, and gathers problems instead of stopping at the first.
 * levelManifest runs the file through it under readOncePerPath and swaps a refused list for
 * generated levels, so levelCount is at least 1.
 */
#include "content/LevelManifest.h"
#include <charconv>
#include <map>
#include "content/ReadOnce.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace content {

namespace {

constexpr int kFallbackLevels = 100;

struct SourceRow {
    LevelSource source;
    std::string_view name;
};
constexpr SourceRow kSources[] = {{LevelSource::Generated, "generated"}, {LevelSource::HandMade, "hand-made"}};

// Drops "\r" too, so a file with Windows line ends still gives source names that compare equal to
// those in kSources.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string_view sourceName(LevelSource s) {
    for (const SourceRow& r : kSources)
        if (r.source == s) return r.name;
    return "generated";
}

LevelSource LevelManifest::sourceOf(int n) const {
    return n >= 1 && n <= count() ? levels[static_cast<std::size_t>(n - 1)].source : LevelSource::Generated;
}

LevelManifest parseLevelManifest(std::string_view text, const std::string& fileName) {
    LevelManifest m;
    int lineNo = 0;
    // The <= lets a last line without a newline be read: end becomes text.size(), from becomes one
    // more, and the loop stops. Empty text still makes one pass, with an empty line that is
    // skipped.
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        auto fail = [&](const std::string& problem) {
            m.errors.push_back(
                std::string(fileName).append(": line ").append(std::to_string(lineNo)).append(": ").append(problem));
        };
        const std::size_t gap = line.find_first_of(" \t");
        const std::string_view number = line.substr(0, gap);
        const std::string_view source = gap == std::string_view::npos ? "" : trim(line.substr(gap));
        int n = 0;
        // from_chars stops at the first character that is not a digit, so "7x" leaves p short of
        // the end and is refused; a number too big for int sets ec.
        auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        if (ec != std::errc() || p != number.data() + number.size()) {
            fail("\"" + std::string(number) + "\" is not a level number");
            continue;
        }
        // A refused row does not raise count(), so later rows fail as well: after a bad row 2, row
        // 3 is reported as "level 3 where level 2 comes next".
        if (n != m.count() + 1) {
            fail("level " + std::to_string(n) + " where level " + std::to_string(m.count() + 1) + " comes next");
            continue;
        }
        const SourceRow* row = nullptr;
        for (const SourceRow& r : kSources)
            if (r.name == source) row = &r;
        if (!row) {
            fail("level " + std::to_string(n) + ": \"" + std::string(source) + "\" is not a source (generated or " +
                 "hand-made)");
            continue;
        }
        m.levels.push_back({n, row->source});
    }
    if (m.levels.empty() && m.errors.empty()) m.errors.push_back(fileName + ": lists no level");
    return m;
}

std::string levelManifestPath() {
    return eng::Paths::assetsDir() + "/levels/levels.txt";
}

const LevelManifest& levelManifest() {
    const std::string path = levelManifestPath();
    return readOncePerPath<LevelManifest>(path, [&] {
        LevelManifest m;
        if (auto text = eng::Paths::readFile(path))
            m = parseLevelManifest(*text, "levels.txt");
        else
            m.errors.push_back(path + ": cannot be read");
        // One error refuses the whole list, even if other rows were good. The errors stay in the
        // result, so ok() remains false while count() gives the fallback number.
        if (!m.ok()) {
            eng::Log::error("The list of levels is refused, playing " + std::to_string(kFallbackLevels) +
                            " generated levels:\n" + [&] {
                                std::string all;
                                for (const auto& e : m.errors) all += (all.empty() ? "" : "\n") + e;
                                return all;
                            }());
            m.levels.clear();
            for (int n = 1; n <= kFallbackLevels; ++n) m.levels.push_back({n, LevelSource::Generated});
        }
        return m;
    });
}

int levelCount() {
    return levelManifest().count();
}

}  // namespace content
