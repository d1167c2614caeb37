// Writing a level file: one element per line, fields in the documented order.
#include <variant>
#include "content/LevelFile.h"
#include "content/LevelReader.h"
#include "content/LevelRules.h"

namespace content {

namespace {

// Lets the JSON library escape quotes, backslashes and control characters. The text must be valid
// UTF-8, as dump() throws on other bytes.
std::string quoted(const std::string& s) {
    return Json(s).dump();
}

/// The fields game/Motion.h describes, in its order: each one that is set, or that the
/// mover needs.
std::string writeMover(const Mover& m) {
    std::string out = "{";
    for (const motion::MoverField& f : motion::moverFields()) {
        // A needed field is written even when it is 0, because readMover reports it as missing
        // otherwise.
        const bool needed = f.needed && f.needed(m);
        std::string value;
        if (auto* b = std::get_if<bool Mover::*>(&f.member)) {
            if (m.**b) value = "true";
        } else if (auto* v = std::get_if<float Mover::*>(&f.member)) {
            if (m.**v != 0 || needed) value = numberText(m.**v);
        } else if (auto* p = std::get_if<std::pair<float, float> Mover::*>(&f.member)) {
            const auto& pair = m.**p;
            if (pair.first != 0 || pair.second != 0 || needed)
                value = "[" + numberText(pair.first) + ", " + numberText(pair.second) + "]";
        }
        // An empty `value` marks a field to leave out: a false flag, or a zero that the mover does
        // not need.
        if (value.empty()) continue;
        // `out` starts as the lone brace, so a size above 1 means that a field came before and a
        // comma is due.
        out += (out.size() > 1 ? ", \"" : "\"") + std::string(f.name) + "\": " + value;
    }
    return out + "}";
}

/// The members of an element without the braces.
std::string writeElementBody(const LevelElement& e) {
    // Position and size are written whatever their values, since readElement requires both. The
    // members after them are left out at their LevelElement defaults, which reading restores.
    std::string out = "\"position\": [" + numberText(e.position.x) + ", " + numberText(e.position.y) + ", " +
                      numberText(e.position.z) + "], \"size\": [" + numberText(e.size.x) + ", " + numberText(e.size.y) +
                      ", " + numberText(e.size.z) + "]";
    if (e.rotation != 0) out += ", \"rotation\": " + numberText(e.rotation);
    if (e.offset.x != 0 || e.offset.y != 0)
        out += ", \"offset\": [" + numberText(e.offset.x) + ", " + numberText(e.offset.y) + "]";
    if (e.shape != Shape::Default) out += ", \"shape\": \"" + std::string(shapeName(e.shape)) + "\"";
    if (e.pieces != 0) out += ", \"pieces\": " + std::to_string(e.pieces);
    if (e.mover) out += ", \"mover\": " + writeMover(*e.mover);
    return out;
}

// Opens with a comma because the "level" member always stands before it. An empty list writes
// nothing, and readList takes a missing key as empty.
void writeList(std::string& out, const char* key, const std::vector<LevelElement>& list) {
    if (list.empty()) return;
    out += ",\n  \"" + std::string(key) + "\": [\n";
    for (std::size_t i = 0; i < list.size(); ++i)
        out += "    {" + writeElementBody(list[i]) + "}" + (i + 1 < list.size() ? ",\n" : "\n");
    out += "  ]";
}

}  // namespace

// Checks nothing: the text reads back through parseLevel only if the data already keeps the rules,
// such as three variants in each random group.
std::string writeLevel(const LevelData& level) {
    std::string out = "{\n  \"level\": " + std::to_string(level.level);
    if (!level.title.empty()) out += ",\n  \"title\": " + quoted(level.title);
    writeList(out, "targets", level.targets);
    writeList(out, "wood", level.wood);
    writeList(out, "danger", level.danger);
    writeList(out, "walls", level.walls);
    if (!level.randomTargets.empty()) {
        out += ",\n  \"randomTargets\": [\n";
        // Variants go one level deeper than the elements of a plain list, so this loop does its
        // own indenting and shares only writeElementBody.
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
        // The boss's numbers sit in the same object as its body, as readBoss expects; this is why
        // writeElementBody leaves the braces to its caller.
        out += ",\n  \"boss\": {" + writeElementBody(b.body) + ",\n           \"health\": " + numberText(b.health) +
               ", \"damage\": " + numberText(b.damage) + ", \"noOfAxeRequired\": " + std::to_string(b.noOfAxeRequired) +
               "}";
    }
    return out + "\n}\n";
}

}  // namespace content
