#pragma once
// Inside the level file code only: what each kind of element allows, and the checks a
// layout must pass beyond its fields' types (the play field, the boss's numbers).
#include <optional>
#include <string>
#include <vector>
#include "content/LevelFile.h"
#include "content/LevelReader.h"

namespace content {

/// What each kind of element allows beyond position and size.
struct KindRules {
    const char* name;
    std::vector<Shape> shapes;  ///< empty: no "shape" member
    bool hasPieces;
};

extern const KindRules kTargetRules;
extern const KindRules kWoodRules;
extern const KindRules kDangerRules;
extern const KindRules kWallRules;
extern const KindRules kBossRules;

/// Most pieces an element shatters into.
constexpr int kMaxPieces = 12;
/// Most hits a boss may take; a damage so small that it needs more is refused.
constexpr int kMaxBossHits = 1000;

/// Most elements a level holds (each random group counts its three targets, the boss one):
/// far above the shipped levels, and small enough that any layout plays at full speed.
constexpr int kMaxElements = 100;
/// Most axes a boss may ask for: every hit it can take and one per element besides. Each axe
/// is an icon built at the level's start, so a million would stall it.
constexpr int kMaxAxesRequired = kMaxBossHits + kMaxElements;
/// Elements the document's arrays hold, as kMaxElements counts them (read before them).
int elementCount(const Json& doc);

/// The shape a name in the file stands for; none for an unknown name (or "default").
std::optional<Shape> shapeByName(const std::string& s);
/// The group's centre must stay in the play field wherever its mover takes it.
void checkPlacement(LevelReader& r, const LevelElement& e, const std::string& element);
/// Hits the boss takes to fall, counted the way the axe lowers its health (at most kMaxBossHits + 1).
int bossHits(float health, float damage);
/// Shortest text that reads back as the same float.
std::string numberText(float v);

}  // namespace content
