#include "content/LevelFile.h"
#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include "engine/platform/Platform.h"

namespace content {

using Json = nlohmann::ordered_json;

bool LevelElement::operator==(const LevelElement& o) const {
    return position == o.position && size == o.size && rotation == o.rotation && offset.x == o.offset.x &&
           offset.y == o.offset.y && pieces == o.pieces && shape == o.shape && mover == o.mover;
}

std::string LevelLoadResult::message() const {
    std::string out;
    for (const auto& e : errors) {
        if (!out.empty()) out += '\n';
        out += e;
    }
    return out;
}

std::string_view shapeName(Shape s) {
    switch (s) {
        case Shape::Default:
            return "default";
        case Shape::Round:
            return "round";
        case Shape::Square:
            return "square";
        case Shape::Plank:
            return "plank";
        case Shape::Log:
            return "log";
        case Shape::Bomb:
            return "bomb";
        case Shape::Barrel:
            return "barrel";
        case Shape::Stone:
            return "stone";
        case Shape::Metal:
            return "metal";
    }
    return "default";
}

namespace {

/// Shortest text that reads back as the same float.
std::string num(float v) {
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

/// What each kind of element allows beyond position and size.
struct KindRules {
    const char* name;
    std::vector<Shape> shapes;  ///< empty: no "shape" member
    bool hasPieces;
};

const KindRules kTargetRules{"target", {Shape::Round, Shape::Square}, true};
const KindRules kWoodRules{"wood", {Shape::Plank, Shape::Log}, false};
const KindRules kDangerRules{"danger", {Shape::Bomb, Shape::Barrel}, true};
const KindRules kWallRules{"wall", {Shape::Stone, Shape::Metal}, false};
const KindRules kBossRules{"boss", {}, true};

constexpr int kMaxPieces = 12;
constexpr int kMaxBossHits = 1000;

/// Collects errors while the reader walks the document.
class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    void fail(const std::string& element, const std::string& field, const std::string& problem) {
        std::string line = file_ + ": " + element;
        if (!field.empty()) line += ": " + field;
        errors_.push_back(line + ": " + problem);
    }
    std::vector<std::string>& errors() { return errors_; }

    static const char* typeName(const Json& j) {
        switch (j.type()) {
            case Json::value_t::null:
                return "null";
            case Json::value_t::boolean:
                return "a boolean";
            case Json::value_t::string:
                return "a string";
            case Json::value_t::array:
                return "an array";
            case Json::value_t::object:
                return "an object";
            case Json::value_t::number_float:
                return "a fraction";
            case Json::value_t::number_integer:
            case Json::value_t::number_unsigned:
                return "a whole number";
            default:
                return "something else";
        }
    }

    /// Refuses members of `obj` that are not in `known`.
    void onlyKnown(const Json& obj, const std::string& element, std::initializer_list<const char*> known) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            if (!ok) fail(element, it.key(), "unknown member");
        }
    }

    bool number(const Json& obj, const std::string& element, const char* field, float& out, bool required) {
        auto it = obj.find(field);
        if (it == obj.end()) {
            if (required) fail(element, field, "missing");
            return false;
        }
        if (!it->is_number()) {
            fail(element, field, std::string("expected a number, got ") + typeName(*it));
            return false;
        }
        out = it->get<float>();
        if (!std::isfinite(out)) {
            fail(element, field, "out of range");
            return false;
        }
        return true;
    }

    bool integer(const Json& obj, const std::string& element, const char* field, int& out, bool required) {
        auto it = obj.find(field);
        if (it == obj.end()) {
            if (required) fail(element, field, "missing");
            return false;
        }
        if (!it->is_number_integer()) {
            fail(element, field, std::string("expected a whole number, got ") + typeName(*it));
            return false;
        }
        auto v = it->get<long long>();
        if (v < -1000000 || v > 1000000) {
            fail(element, field, "out of range");
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }

    bool boolean(const Json& obj, const std::string& element, const char* field, bool& out) {
        auto it = obj.find(field);
        if (it == obj.end()) return false;
        if (!it->is_boolean()) {
            fail(element, field, std::string("expected true or false, got ") + typeName(*it));
            return false;
        }
        out = it->get<bool>();
        return true;
    }

    bool string(const Json& obj, const std::string& element, const char* field, std::string& out) {
        auto it = obj.find(field);
        if (it == obj.end()) return false;
        if (!it->is_string()) {
            fail(element, field, std::string("expected a string, got ") + typeName(*it));
            return false;
        }
        out = it->get<std::string>();
        return true;
    }

    /// An array of exactly n numbers.
    template <std::size_t N>
    bool numbers(const Json& obj, const std::string& element, const char* field, std::array<float, N>& out,
                 bool required) {
        auto it = obj.find(field);
        if (it == obj.end()) {
            if (required) fail(element, field, "missing");
            return false;
        }
        const std::string expected = "expected " + std::to_string(N) + " numbers";
        if (!it->is_array()) {
            fail(element, field, expected + ", got " + typeName(*it));
            return false;
        }
        if (it->size() != N) {
            fail(element, field, expected + ", got " + std::to_string(it->size()));
            return false;
        }
        for (std::size_t i = 0; i < N; ++i) {
            const Json& v = (*it)[i];
            if (!v.is_number()) {
                fail(element, field, expected + ", item " + std::to_string(i) + " is " + typeName(v));
                return false;
            }
            out[i] = v.get<float>();
            if (!std::isfinite(out[i])) {
                fail(element, field, "out of range");
                return false;
            }
        }
        return true;
    }

    /// An object member, or none; anything else is an error.
    const Json* object(const Json& obj, const std::string& element, const char* field) {
        auto it = obj.find(field);
        if (it == obj.end()) return nullptr;
        if (!it->is_object()) {
            fail(element, field, std::string("expected an object, got ") + typeName(*it));
            return nullptr;
        }
        return &*it;
    }

private:
    std::string file_;
    std::vector<std::string> errors_;
};

std::optional<Shape> shapeByName(const std::string& s) {
    for (Shape sh : {Shape::Round, Shape::Square, Shape::Plank, Shape::Log, Shape::Bomb, Shape::Barrel, Shape::Stone,
                     Shape::Metal})
        if (shapeName(sh) == s) return sh;
    return std::nullopt;
}

Mover readMover(Reader& r, const Json& j, const std::string& element) {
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

eng::Vec3 rotateZ(eng::Vec3 v, float degrees) {
    float a = degrees * eng::kDeg2Rad;
    float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

/// The group's centre must stay in the play field wherever its mover takes it.
void checkPlacement(Reader& r, const LevelElement& e, const std::string& element) {
    std::vector<eng::Vec3> spots;
    eng::Vec3 local{e.offset.x, e.offset.y, 0};
    spots.push_back(e.position + rotateZ(local, e.rotation));
    if (e.mover) {
        const Mover& m = *e.mover;
        eng::Vec3 slide{};
        if (m.X)
            slide = {m.moveXVal, 0, 0};
        else if (m.Y)
            slide = {0, m.moveYVal, 0};
        eng::Vec3 far = e.position + rotateZ(slide, e.rotation);
        spots.push_back(far + rotateZ(local, e.rotation));
        if (m.rotate) {
            float radius = std::hypot(e.offset.x, e.offset.y);
            for (eng::Vec3 c : {e.position, far})
                for (eng::Vec3 d : {eng::Vec3{radius, 0, 0}, {-radius, 0, 0}, {0, radius, 0}, {0, -radius, 0}})
                    spots.push_back(c + d);
        }
    }
    for (const eng::Vec3& p : spots) {
        if (p.x < PlayField::minX - 1e-4f || p.x > PlayField::maxX + 1e-4f || p.y < PlayField::minY - 1e-4f ||
            p.y > PlayField::maxY + 1e-4f) {
            r.fail(element, e.mover ? "mover" : "position",
                   "takes the element out of the play field (x " + num(PlayField::minX) + " to " +
                       num(PlayField::maxX) + ", y " + num(PlayField::minY) + " to " + num(PlayField::maxY) + ")");
            break;
        }
    }
    if (e.position.z - e.size.z * 0.5f < PlayField::minZ || e.position.z + e.size.z * 0.5f > PlayField::maxZ)
        r.fail(element, "position",
               "depth must keep the element between z " + num(PlayField::minZ) + " and " + num(PlayField::maxZ));
}

std::optional<LevelElement> readElement(Reader& r, const Json& j, const std::string& element, const KindRules& rules,
                                        std::initializer_list<const char*> extra = {}) {
    if (!j.is_object()) {
        r.fail(element, "", std::string("expected an object, got ") + Reader::typeName(j));
        return std::nullopt;
    }
    std::size_t before = r.errors().size();
    std::vector<const char*> known{"position", "size", "rotation", "offset", "mover"};
    if (!rules.shapes.empty()) known.push_back("shape");
    if (rules.hasPieces) known.push_back("pieces");
    known.insert(known.end(), extra.begin(), extra.end());
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) r.fail(element, it.key(), std::string("unknown member of a ") + rules.name);
    }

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

/// Hits the boss takes to fall, counted the way the axe lowers its health.
int bossHits(float health, float damage) {
    int hits = 0;
    while (health > 0 && hits <= kMaxBossHits) {
        health -= damage;
        ++hits;
    }
    return hits;
}

std::optional<Boss> readBoss(Reader& r, const Json& j, int targetGroups) {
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

void readList(Reader& r, const Json& doc, const char* key, const KindRules& rules, std::vector<LevelElement>& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    if (!it->is_array()) {
        r.fail(key, "", std::string("expected an array, got ") + Reader::typeName(*it));
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        auto e = readElement(r, (*it)[i], std::string(key) + "[" + std::to_string(i) + "]", rules);
        if (e) out.push_back(*e);
    }
}

void readRandomTargets(Reader& r, const Json& doc, std::vector<RandomTargetGroup>& out) {
    auto it = doc.find("randomTargets");
    if (it == doc.end()) return;
    if (!it->is_array()) {
        r.fail("randomTargets", "", std::string("expected an array, got ") + Reader::typeName(*it));
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string el = "randomTargets[" + std::to_string(i) + "]";
        const Json& g = (*it)[i];
        if (!g.is_object()) {
            r.fail(el, "", std::string("expected an object, got ") + Reader::typeName(g));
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
                                 : std::string("expected an array of 3 targets, got ") + Reader::typeName(*v));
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

}  // namespace

namespace {

LevelLoadResult readLevel(std::string_view text, const std::string& fileName, int expectedLevel) {
    LevelLoadResult result;
    Reader r(fileName);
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
    }
    if (!doc.is_object()) {
        r.fail("level", "", std::string("expected an object, got ") + Reader::typeName(doc));
        result.errors = std::move(r.errors());
        return result;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        static constexpr std::array<std::string_view, 8> known{"level",  "title", "targets",       "wood",
                                                               "danger", "walls", "randomTargets", "boss"};
        bool ok = false;
        for (auto k : known) ok = ok || it.key() == k;
        if (!ok) r.fail(it.key(), "", "unknown element");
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
            r.fail("boss", "", std::string("expected an object, got ") + Reader::typeName(*it));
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

std::string levelFilePath(int level) {
    return eng::Paths::assetsDir() + "/levels/" + std::to_string(level) + ".json";
}

// ---- writing ---------------------------------------------------------------------------

namespace {

std::string quoted(const std::string& s) {
    return Json(s).dump();
}

std::string writeMover(const Mover& m) {
    std::vector<std::string> parts;
    if (m.rotate) parts.push_back("\"rotate\": true");
    if (m.X) parts.push_back("\"X\": true");
    if (m.Y) parts.push_back("\"Y\": true");
    if (m.rotMin != 0 || m.rotMax != 0 || m.rotate)
        parts.push_back("\"rotVal\": [" + num(m.rotMin) + ", " + num(m.rotMax) + "]");
    if (m.moveXVal != 0) parts.push_back("\"moveXVal\": " + num(m.moveXVal));
    if (m.moveYVal != 0) parts.push_back("\"moveYVal\": " + num(m.moveYVal));
    if (m.moveTime != 0) parts.push_back("\"moveTime\": " + num(m.moveTime));
    if (m.dontDestroy) parts.push_back("\"dontDestroy\": true");
    std::string out = "{";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out + "}";
}

/// The members of an element without the braces.
std::string writeElementBody(const LevelElement& e) {
    std::string out = "\"position\": [" + num(e.position.x) + ", " + num(e.position.y) + ", " + num(e.position.z) +
                      "], \"size\": [" + num(e.size.x) + ", " + num(e.size.y) + ", " + num(e.size.z) + "]";
    if (e.rotation != 0) out += ", \"rotation\": " + num(e.rotation);
    if (e.offset.x != 0 || e.offset.y != 0) out += ", \"offset\": [" + num(e.offset.x) + ", " + num(e.offset.y) + "]";
    if (e.shape != Shape::Default) out += ", \"shape\": \"" + std::string(shapeName(e.shape)) + "\"";
    if (e.pieces != 0) out += ", \"pieces\": " + std::to_string(e.pieces);
    if (e.mover) out += ", \"mover\": " + writeMover(*e.mover);
    return out;
}

void writeList(std::string& out, const char* key, const std::vector<LevelElement>& list) {
    if (list.empty()) return;
    out += ",\n  \"" + std::string(key) + "\": [\n";
    for (std::size_t i = 0; i < list.size(); ++i)
        out += "    {" + writeElementBody(list[i]) + "}" + (i + 1 < list.size() ? ",\n" : "\n");
    out += "  ]";
}

}  // namespace

std::string writeLevel(const LevelData& level) {
    std::string out = "{\n  \"level\": " + std::to_string(level.level);
    if (!level.title.empty()) out += ",\n  \"title\": " + quoted(level.title);
    writeList(out, "targets", level.targets);
    writeList(out, "wood", level.wood);
    writeList(out, "danger", level.danger);
    writeList(out, "walls", level.walls);
    if (!level.randomTargets.empty()) {
        out += ",\n  \"randomTargets\": [\n";
        for (std::size_t g = 0; g < level.randomTargets.size(); ++g) {
            out += "    {\"variants\": [\n";
            const auto& v = level.randomTargets[g].variants;
            for (std::size_t k = 0; k < v.size(); ++k)
                out += "      {" + writeElementBody(v[k]) + "}" + (k + 1 < v.size() ? ",\n" : "\n");
            out += std::string("    ]}") + (g + 1 < level.randomTargets.size() ? ",\n" : "\n");
        }
        out += "  ]";
    }
    if (level.boss) {
        const Boss& b = *level.boss;
        out += ",\n  \"boss\": {" + writeElementBody(b.body) + ",\n           \"health\": " + num(b.health) +
               ", \"damage\": " + num(b.damage) + ", \"noOfAxeRequired\": " + std::to_string(b.noOfAxeRequired) + "}";
    }
    return out + "\n}\n";
}

}  // namespace content
