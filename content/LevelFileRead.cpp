// Reading a level file: the document's elements in order, each checked as it is read.
#include <array>
#include <charconv>
#include <exception>
#include <initializer_list>
#include <variant>
#include "content/LevelFile.h"
#include "content/LevelManifest.h"
#include "content/LevelReader.h"
#include "content/LevelRules.h"
#include "engine/platform/Platform.h"

namespace content {

namespace {

/// A mover's fields, read and checked as game/Motion.h describes them.
Mover readMover(LevelReader& r, const Json& j, const std::string& element) {
    // Errors for the mover's own fields are filed under this longer name, for example
    // "targets[2].mover".
    const std::string el = element + ".mover";
    Mover m;
    if (j.contains("rot")) r.fail(el, "rot", "not a level value: the mover draws it from rotVal when the level starts");
    // "rot" stays in the known list because it has just been refused with its own message; leaving
    // it out would add a second, vaguer error for the same member.
    std::vector<std::string_view> known{"rot"};
    for (const motion::MoverField& f : motion::moverFields()) known.push_back(f.name);
    r.onlyKnown(j, el, known);
    // Which fields were read with a value of the right type.
    std::vector<bool> read;
    // First pass: the table entry's variant tells which type the field has, and so which reader
    // call fits. `m.**b` first dereferences the pointer into the variant, then applies the member
    // pointer found there to this mover.
    for (const motion::MoverField& f : motion::moverFields()) {
        const std::string name(f.name);
        bool ok = false;
        if (auto* b = std::get_if<bool Mover::*>(&f.member)) {
            ok = r.boolean(j, el, name.c_str(), m.**b);
        } else if (auto* v = std::get_if<float Mover::*>(&f.member)) {
            ok = r.number(j, el, name.c_str(), m.**v, false);
        } else if (auto* p = std::get_if<std::pair<float, float> Mover::*>(&f.member)) {
            std::array<float, 2> pair{};
            ok = r.numbers(j, el, name.c_str(), pair, false);
            // The pair is stored only after both numbers were read, so a bad array leaves the
            // field's default in place.
            if (ok) m.** p = {pair[0], pair[1]};
        }
        // Runs once per table entry, whichever branch was taken, so that `read` keeps the same
        // order and length as moverFields(). The second pass pairs the two by index.
        read.push_back(ok);
    }
    // Second pass: `needed` looks at the whole mover, so it can be asked only once every field has
    // its value, including those that come later in the table.
    std::size_t i = 0;
    for (const motion::MoverField& f : motion::moverFields()) {
        const bool given = read[i++];
        const std::string name(f.name);
        // Equal ends pass: [2, 2] is accepted, [3, 1] is refused. This holds whether or not the
        // mover needs the field.
        if (f.rule == motion::FieldRule::Ordered && given) {
            const auto& p = m.*std::get<std::pair<float, float> Mover::*>(f.member);
            if (p.first > p.second) r.fail(el, name, "minimum above maximum");
        }
        // The checks below apply only to fields this mover needs; a zero in a field it does not
        // use is accepted.
        if (!f.needed || !f.needed(m)) continue;
        if (!j.contains(name)) {
            r.fail(el, name, "missing (" + std::string(f.neededWhen) + ")");
            continue;
        }
        const float* v =
            std::holds_alternative<float Mover::*>(f.member) ? &(m.*std::get<float Mover::*>(f.member)) : nullptr;
        // A field that is present but was not read has had its turn in the first pass, and testing
        // its default here would add a misleading error. Pairs have no `v`, so the two zero rules
        // cover single numbers only.
        if (!given || !v) continue;
        if (f.rule == motion::FieldRule::NotZero && *v == 0)
            r.fail(el, name, "must not be 0 when " + std::string(f.neededWhen));
        if (f.rule == motion::FieldRule::AboveZero && *v <= 0) r.fail(el, name, "must be above 0");
    }
    // One path a mover: the first one set wins in MovementScript, so a second is a slip.
    std::vector<std::string_view> paths, flags;
    for (const motion::MotionKind& k : motion::motionKinds()) {
        // Several kinds may share a flag. Only a repeat directly after the same flag is dropped,
        // so kinds with one flag must stand next to each other in motionKinds().
        if (flags.empty() || flags.back() != k.flag) flags.push_back(k.flag);
        const std::string flag(k.flag);
        // This looks at the document, where a flag may still have the wrong type; is_boolean() has
        // to come before get<bool>(), which throws on anything else.
        if (k.path && j.contains(flag) && j[flag].is_boolean() && j[flag].get<bool>()) paths.push_back(k.flag);
    }
    // Only the first two are named, in the order of motionKinds(), even when three paths are set.
    if (paths.size() > 1) {
        if (paths[0] == "X" && paths[1] == "Y")
            r.fail(el, "Y", "X and Y are both true: the mover would slide along x only; set one");
        else
            r.fail(el, std::string(paths[1]),
                   std::string(paths[0]) + " and " + std::string(paths[1]) +
                       " are both true: a mover follows one path; set one");
    }
    bool moves = false;
    for (const motion::MotionKind& k : motion::motionKinds()) moves = moves || k.active(m);
    if (!moves) {
        // Joins the flags as a sentence: three flags a, b and c become "a, b or c", because the
        // last one gets " or " and those between get a comma.
        std::string names;
        for (std::size_t f = 0; f < flags.size(); ++f)
            names += (f == 0 ? "" : f + 1 == flags.size() ? " or " : ", ") + std::string(flags[f]);
        r.fail(el, "", "moves nothing: set " + names);
    }
    // The mover is returned even after errors. readElement notices that the error count grew and
    // drops the whole element.
    return m;
}

// Reads one element of any kind, with `rules` deciding which members and shapes it may have.
// `extra` names members the caller reads itself, such as the boss's health, so that they are not
// reported as unknown. Returns nothing if the element added an error.
std::optional<LevelElement> readElement(LevelReader& r, const Json& j, const std::string& element,
                                        const KindRules& rules, std::initializer_list<std::string_view> extra = {}) {
    if (!j.is_object()) {
        r.fail(element, "", std::string("expected an object, got ") + LevelReader::typeName(j));
        return std::nullopt;
    }
    // The reader collects errors for the whole file, so success is judged by growth: with 4 errors
    // from earlier elements, this one is good if there are still 4 at the end.
    std::size_t before = r.errors().size();
    std::vector<std::string_view> known{"position", "size", "rotation", "offset", "mover"};
    // A kind without shapes or pieces does not list the member as known, so a file that sets it
    // gets an error instead of having it ignored.
    if (!rules.shapes.empty()) known.push_back("shape");
    if (rules.hasPieces) known.push_back("pieces");
    known.insert(known.end(), extra.begin(), extra.end());
    r.onlyKnown(j, element, known, std::string("unknown member of a ") + rules.name);

    LevelElement e;
    std::array<float, 3> pos{}, size{};
    if (r.numbers(j, element, "position", pos, true)) e.position = {pos[0], pos[1], pos[2]};
    if (r.numbers(j, element, "size", size, true)) {
        e.size = {size[0], size[1], size[2]};
        // Refuses zero as well as negative sides. Reading goes on, so one run can report further
        // faults of the same element.
        if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0) r.fail(element, "size", "every side must be above 0");
    }
    r.number(j, element, "rotation", e.rotation, false);
    std::array<float, 2> offset{};
    if (r.numbers(j, element, "offset", offset, false)) e.offset = {offset[0], offset[1]};
    // A `pieces` of 0 means the kind's default in LevelElement, but a file asks for that by
    // leaving the member out; a written 0 is below 1 and refused.
    if (rules.hasPieces && r.integer(j, element, "pieces", e.pieces, false) && (e.pieces < 1 || e.pieces > kMaxPieces))
        r.fail(element, "pieces", "must be 1 to " + std::to_string(kMaxPieces));
    std::string shape;
    if (!rules.shapes.empty() && r.string(j, element, "shape", shape)) {
        auto s = shapeByName(shape);
        bool allowed = false;
        // An unknown name leaves `s` empty, so it ends in the same error as a real shape that this
        // kind does not allow. It also means `*s` below is reached only when `s` holds a value.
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
    // checkPlacement works on the finished element, so it runs only when every field was read
    // without error. It reports through the same reader, hence the second comparison after it.
    if (r.errors().size() != before) return std::nullopt;
    checkPlacement(r, e, element);
    if (r.errors().size() != before) return std::nullopt;
    return e;
}

// Reads the boss's body as an element and then its own three numbers. `targetGroups` must be the
// final count for the level, since the axe check at the end adds it to the hits on the boss.
std::optional<Boss> readBoss(LevelReader& r, const Json& j, int targetGroups) {
    const std::string el = "boss";
    auto body = readElement(r, j, el, kBossRules, {"health", "damage", "noOfAxeRequired"});
    // readElement has reported the wrong type by now; stopping here avoids looking up members in
    // something that is not an object.
    if (!j.is_object()) return std::nullopt;
    Boss b;
    bool ok = body.has_value();
    // The read stands to the left of `&&` so that it runs even when `ok` is false already. Swapped
    // round, one fault would hide the errors of the numbers after it.
    ok = r.number(j, el, "health", b.health, true) && ok;
    ok = r.number(j, el, "damage", b.damage, true) && ok;
    ok = r.integer(j, el, "noOfAxeRequired", b.noOfAxeRequired, true) && ok;
    if (!ok) return std::nullopt;
    b.body = *body;
    if (b.health <= 0) r.fail(el, "health", "must be above 0");
    if (b.damage <= 0) r.fail(el, "damage", "must be above 0");
    if (b.noOfAxeRequired < 1) r.fail(el, "noOfAxeRequired", "must be at least 1");
    if (b.noOfAxeRequired > kMaxAxesRequired)
        r.fail(el, "noOfAxeRequired", "must be at most " + std::to_string(kMaxAxesRequired));
    // Repeats the four tests so that each broken rule above is reported, yet none of these values
    // reaches bossHits or the sums below.
    if (b.health <= 0 || b.damage <= 0 || b.noOfAxeRequired < 1 || b.noOfAxeRequired > kMaxAxesRequired)
        return std::nullopt;
    int hits = bossHits(b.health, b.damage);
    if (hits > kMaxBossHits) {
        r.fail(el, "damage", "too small for the boss's health");
        return std::nullopt;
    }
    // The required axes must cover the boss and every target group. With 3 hits on the boss and 2
    // groups, 4 is refused and 5 passes; axeBudget() then hands out 5 + 2 = 7.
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
    // A missing list is not an error: `out` stays empty, and the writer leaves out empty lists in
    // turn.
    if (it == doc.end()) return;
    if (!it->is_array()) {
        r.fail(key, "", std::string("expected an array, got ") + LevelReader::typeName(*it));
        return;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        // The name uses the index in the file, not in `out`, so it stays right for elements that
        // follow a refused one.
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
        // is_array() is tested first because size() also gives a number for other JSON types: an
        // object with three members has size 3.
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
        // A group with a refused variant is dropped whole, which keeps the rule that a
        // RandomTargetGroup holds exactly 3. The variant's own error still makes the level fail.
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
    // The first test keeps the subtraction from wrapping for short names, and gives 0 for a bare
    // ".json".
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return 0;
    int n = 0;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size() - ext.size(), n);
    // The number must fill the whole name before the extension: "12a.json" stops early,
    // "99999999999.json" overflows an int, and "012.json" has a leading zero, so all three give 0.
    if (ec != std::errc() || p != name.data() + name.size() - ext.size() || name[0] == '0') return 0;
    return n;
}

// Parses the text, then reads the parts in a fixed order. Faults that make further reading
// pointless return at once; the others are collected, so a designer sees them together.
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
        // The library's messages open with a bracketed identifier; the text after "] " is what a
        // designer can use. Without that mark the message is kept whole.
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
    // Checked before any element is read, so an oversized file gets this single error and not one
    // for each faulty element.
    if (const int n = elementCount(doc); n > kMaxElements) {
        r.fail("level", "",
               "holds " + std::to_string(n) + " elements; a level holds at most " + std::to_string(kMaxElements));
        result.errors = std::move(r.errors());
        return result;
    }

    LevelData level;
    if (r.integer(doc, "level", "level", level.level, true)) {
        // An `expectedLevel` of 0 skips the comparison, so any number in range is accepted then.
        if (level.level < 1 || level.level > levelCount())
            r.fail("level", "level", "must be 1 to " + std::to_string(levelCount()));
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
    // The boss comes last because readBoss needs the number of target groups. Refused targets are
    // not in that count, but their errors already keep the level from being returned.
    if (auto it = doc.find("boss"); it != doc.end()) {
        if (!it->is_object())
            r.fail("boss", "", std::string("expected an object, got ") + LevelReader::typeName(*it));
        else
            level.boss = readBoss(r, *it, level.targetGroups());
    }
    // Asked only when there are no errors: a file whose only target was refused also ends up with
    // empty lists, and this message would then mislead.
    if (r.errors().empty() && level.targetGroups() == 0 && !level.boss)
        r.fail("level", "", "nothing to win: no targets, randomTargets or boss");

    result.errors = std::move(r.errors());
    // A level is handed out only with an empty error list, so a caller gets either a complete
    // level or the reasons, not both.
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
        // Errors collected before the exception are gone with readLevel's reader, so this result
        // carries just the one.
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
        // Uses the full path, unlike the errors in the text, because here the place looked at is
        // what matters.
        r.errors.push_back(path + ": cannot be read");
        return r;
    }
    // A name that is not a plain level number gives 0, so such a file may hold any valid level.
    return parseLevel(*text, name, levelOfFileName(name));
}

}  // namespace content
