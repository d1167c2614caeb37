// Reading a level file: the document's elements in order, each checked as it is read.
#include <array>
#include <charconv>
#include <exception>
#include <initializer_list>
#include "content/LevelFile.h"
#include "content/LevelReader.h"
#include "content/LevelRules.h"
#include "engine/platform/Platform.h"

namespace content {

namespace {

Mover readMover(LevelReader& r, const Json& j, const std::string& element) {
    const std::string el = element + ".mover";
    Mover m;
    if (j.contains("rot")) r.fail(el, "rot", "not a level value: the mover draws it from rotVal when the level starts");
    r.onlyKnown(j, el, {"rotate", "X", "Y", "rotVal", "moveXVal", "moveYVal", "moveTime", "dontDestroy", "rot"});
    r.boolean(j, el, "rotate", m.rotate);
    r.boolean(j, el, "X", m.X);
    r.boolean(j, el, "Y", m.Y);
    r.boolean(j, el, "dontDestroy", m.dontDestroy);
    std::array<float, 2> rotVal{};
    bool hasRot = r.numbers(j, el, "rotVal", rotVal, false);
    if (hasRot) {
        m.rotMin = rotVal[0];
        m.rotMax = rotVal[1];
        if (m.rotMin > m.rotMax) r.fail(el, "rotVal", "minimum above maximum");
    }
    bool hasX = r.number(j, el, "moveXVal", m.moveXVal, false);
    bool hasY = r.number(j, el, "moveYVal", m.moveYVal, false);
    bool hasTime = r.number(j, el, "moveTime", m.moveTime, false);
    if (m.rotate && !hasRot && !j.contains("rotVal")) r.fail(el, "rotVal", "missing (rotate is true)");
    if (m.X && m.Y) r.fail(el, "Y", "X and Y are both true: the mover would slide along x only; set one");
    if (m.X && !hasX && !j.contains("moveXVal")) r.fail(el, "moveXVal", "missing (X is true)");
    if (m.X && hasX && m.moveXVal == 0) r.fail(el, "moveXVal", "must not be 0 when X is true");
    if (m.Y && !m.X && !hasY && !j.contains("moveYVal")) r.fail(el, "moveYVal", "missing (Y is true)");
    if (m.Y && !m.X && hasY && m.moveYVal == 0) r.fail(el, "moveYVal", "must not be 0 when Y is true");
    if ((m.X || m.Y) && !hasTime && !j.contains("moveTime")) r.fail(el, "moveTime", "missing (the mover slides)");
    if ((m.X || m.Y) && hasTime && m.moveTime <= 0) r.fail(el, "moveTime", "must be above 0");
    if (!m.rotate && !m.X && !m.Y) r.fail(el, "", "moves nothing: set rotate, X or Y");
    return m;
}

std::optional<LevelElement> readElement(LevelReader& r, const Json& j, const std::string& element,
                                        const KindRules& rules, std::initializer_list<std::string_view> extra = {}) {
    if (!j.is_object()) {
        r.fail(element, "", std::string("expected an object, got ") + LevelReader::typeName(j));
        return std::nullopt;
    }
    std::size_t before = r.errors().size();
    std::vector<std::string_view> known{"position", "size", "rotation", "offset", "mover"};
    if (!rules.shapes.empty()) known.push_back("shape");
    if (rules.hasPieces) known.push_back("pieces");
    known.insert(known.end(), extra.begin(), extra.end());
    r.onlyKnown(j, element, known, std::string("unknown member of a ") + rules.name);

    LevelElement e;
    std::array<float, 3> pos{}, size{};
    if (r.numbers(j, element, "position", pos, true)) e.position = {pos[0], pos[1], pos[2]};
    if (r.numbers(j, element, "size", size, true)) {
        e.size = {size[0], size[1], size[2]};
        if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0) r.fail(element, "size", "every side must be above 0");
    }
    r.number(j, element, "rotation", e.rotation, false);
    std::array<float, 2> offset{};
    if (r.numbers(j, element, "offset", offset, false)) e.offset = {offset[0], offset[1]};
    if (rules.hasPieces && r.integer(j, element, "pieces", e.pieces, false) && (e.pieces < 1 || e.pieces > kMaxPieces))
        r.fail(element, "pieces", "must be 1 to " + std::to_string(kMaxPieces));
    std::string shape;
    if (!rules.shapes.empty() && r.string(j, element, "shape", shape)) {
        auto s = shapeByName(shape);
        bool allowed = false;
        for (Shape a : rules.shapes) allowed = allowed || (s && *s == a);
        if (!allowed) {
            std::string names;
            for (Shape a : rules.shapes) names += (names.empty() ? "" : " or ") + std::string(shapeName(a));
            r.fail(element, "shape", "\"" + shape + "\" is not a " + rules.name + " shape (" + names + ")");
        } else {
            e.shape = *s;
        }
    }
    if (const Json* m = r.object(j, element, "mover")) e.mover = readMover(r, *m, element);
    if (r.errors().size() != before) return std::nullopt;
    checkPlacement(r, e, element);
    if (r.errors().size() != before) return std::nullopt;
    return e;
}

std::optional<Boss> readBoss(LevelReader& r, const Json& j, int targetGroups) {
    const std::string el = "boss";
    auto body = readElement(r, j, el, kBossRules, {"health", "damage", "noOfAxeRequired"});
    if (!j.is_object()) return std::nullopt;
    Boss b;
    bool ok = body.has_value();
    ok = r.number(j, el, "health", b.health, true) && ok;
    ok = r.number(j, el, "damage", b.damage, true) && ok;
    ok = r.integer(j, el, "noOfAxeRequired", b.noOfAxeRequired, true) && ok;
    if (!ok) return std::nullopt;
    b.body = *body;
    if (b.health <= 0) r.fail(el, "health", "must be above 0");
    if (b.damage <= 0) r.fail(el, "damage", "must be above 0");
    if (b.noOfAxeRequired < 1) r.fail(el, "noOfAxeRequired", "must be at least 1");
    if (b.health <= 0 || b.damage <= 0 || b.noOfAxeRequired < 1) return std::nullopt;
    int hits = bossHits(b.health, b.damage);
    if (hits > kMaxBossHits) {
        r.fail(el, "damage", "too small for the boss's health");
        return std::nullopt;
    }
    if (b.noOfAxeRequired < hits + targetGroups) {
        r.fail(el, "noOfAxeRequired",
               "is " + std::to_string(b.noOfAxeRequired) + " but the level needs " +
                   std::to_string(hits + targetGroups) + " hits (" + std::to_string(hits) + " on the boss, " +
                   std::to_string(targetGroups) + " targets)");
        return std::nullopt;
    }
    return b;
}

void readList(LevelReader& r, const Json& doc, const char* key, const KindRules& rules,
              std::vector<LevelElement>& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (!it->is_array()) {
        r.fail(key, "", std::string("expected an array, got ") + LevelReader::typeName(*it));
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        auto e = readElement(r, (*it)[i], std::string(key) + "[" + std::to_string(i) + "]", rules);
        if (e) out.push_back(*e);
    }
}

void readRandomTargets(LevelReader& r, const Json& doc, std::vector<RandomTargetGroup>& out) {
    auto it = doc.find("randomTargets");
    if (it == doc.end()) return;
    if (!it->is_array()) {
        r.fail("randomTargets", "", std::string("expected an array, got ") + LevelReader::typeName(*it));
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string el = "randomTargets[" + std::to_string(i) + "]";
        const Json& g = (*it)[i];
        if (!g.is_object()) {
            r.fail(el, "", std::string("expected an object, got ") + LevelReader::typeName(g));
            continue;
        }
        r.onlyKnown(g, el, {"variants"});
        auto v = g.find("variants");
        if (v == g.end()) {
            r.fail(el, "variants", "missing");
            continue;
        }
        if (!v->is_array() || v->size() != 3) {
            r.fail(el, "variants",
                   v->is_array() ? "needs exactly 3 targets, has " + std::to_string(v->size())
                                 : std::string("expected an array of 3 targets, got ") + LevelReader::typeName(*v));
            continue;
        }
        RandomTargetGroup group;
        for (std::size_t k = 0; k < 3; ++k) {
            auto e = readElement(r, (*v)[k], el + ".variants[" + std::to_string(k) + "]", kTargetRules);
            if (e) group.variants.push_back(*e);
        }
        if (group.variants.size() == 3) out.push_back(std::move(group));
    }
}

std::string fileNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// "12.json" -> 12; 0 for any other name.
int levelOfFileName(const std::string& name) {
    constexpr std::string_view ext = ".json";
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return 0;
    int n = 0;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size() - ext.size(), n);
    if (ec != std::errc() || p != name.data() + name.size() - ext.size() || name[0] == '0') return 0;
    return n;
}

LevelLoadResult readLevel(std::string_view text, const std::string& fileName, int expectedLevel) {
    LevelLoadResult result;
    LevelReader r(fileName);
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        std::size_t byte = e.byte > 0 ? e.byte - 1 : 0;
        int line = 1;
        for (std::size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
        r.fail("line " + std::to_string(line), "", "not valid JSON");
        result.errors = std::move(r.errors());
        return result;
    } catch (const Json::out_of_range& e) {
        // A number beyond a double ("1e400") is good JSON the reader cannot hold.
        const std::string what = e.what();
        const auto cut = what.find("] ");
        r.fail("level", "", "a number is out of range (" + what.substr(cut == std::string::npos ? 0 : cut + 2) + ")");
        result.errors = std::move(r.errors());
        return result;
    }
    if (!doc.is_object()) {
        r.fail("level", "", std::string("expected an object, got ") + LevelReader::typeName(doc));
        result.errors = std::move(r.errors());
        return result;
    }
    r.onlyKnown(doc, "", {"level", "title", "targets", "wood", "danger", "walls", "randomTargets", "boss"},
                "unknown element");
    if (const int n = elementCount(doc); n > kMaxElements) {
        r.fail("level", "",
               "holds " + std::to_string(n) + " elements; a level holds at most " + std::to_string(kMaxElements));
        result.errors = std::move(r.errors());
        return result;
    }

    LevelData level;
    if (r.integer(doc, "level", "level", level.level, true)) {
        if (level.level < 1 || level.level > 100)
            r.fail("level", "level", "must be 1 to 100");
        else if (expectedLevel > 0 && level.level != expectedLevel)
            r.fail("level", "level",
                   "is " + std::to_string(level.level) + " in the file of level " + std::to_string(expectedLevel));
    }
    r.string(doc, "level", "title", level.title);
    readList(r, doc, "targets", kTargetRules, level.targets);
    readList(r, doc, "wood", kWoodRules, level.wood);
    readList(r, doc, "danger", kDangerRules, level.danger);
    readList(r, doc, "walls", kWallRules, level.walls);
    readRandomTargets(r, doc, level.randomTargets);
    if (auto it = doc.find("boss"); it != doc.end()) {
        if (!it->is_object())
            r.fail("boss", "", std::string("expected an object, got ") + LevelReader::typeName(*it));
        else
            level.boss = readBoss(r, *it, level.targetGroups());
    }
    if (r.errors().empty() && level.targetGroups() == 0 && !level.boss)
        r.fail("level", "", "nothing to win: no targets, randomTargets or boss");

    result.errors = std::move(r.errors());
    if (result.errors.empty()) result.level = std::move(level);
    return result;
}

}  // namespace

LevelLoadResult parseLevel(std::string_view text, const std::string& fileName, int expectedLevel) {
    // The reader checks every type before it reads; this only keeps a slip from leaving
    // the loader as an exception.
    try {
        return readLevel(text, fileName, expectedLevel);
    } catch (const std::exception& e) {
        LevelLoadResult r;
        r.errors.push_back(fileName + ": level: cannot be read (" + e.what() + ")");
        return r;
    }
}

LevelLoadResult loadLevelFile(const std::string& path) {
    const std::string name = fileNameOf(path);
    auto text = eng::Paths::readFile(path);
    if (!text) {
        LevelLoadResult r;
        r.errors.push_back(path + ": cannot be read");
        return r;
    }
    return parseLevel(*text, name, levelOfFileName(name));
}

}  // namespace content
