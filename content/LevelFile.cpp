// The level data's own operations. Reading, its rules and writing have files of their own:
// LevelFileRead.cpp, LevelRules.cpp (with LevelReader.cpp under both) and LevelFileWrite.cpp.
#include "content/LevelFile.h"
#include "engine/platform/Platform.h"

namespace content {

// Compares level elements field by field, joins a load's errors into one text, spells shapes as
// level files write them and builds the path of a level's file. The spelling from shapeName is
// both what writeLevel puts in a file and what the reader's error texts list as allowed.
bool LevelElement::operator==(const LevelElement& o) const {
    return position == o.position && size == o.size && rotation == o.rotation && offset.x == o.offset.x &&
           offset.y == o.offset.y && pieces == o.pieces && shape == o.shape && mover == o.mover;
}

// Two errors a and b give "a\nb": the newline goes in only before a later error, so none trails.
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

// Level 12 gives ".../levels/12.json", a name from which loadLevelFile derives the expected level
// 12 again.
std::string levelFilePath(int level) {
    return eng::Paths::assetsDir() + "/levels/" + std::to_string(level) + ".json";
}

}  // namespace content
