#pragma once
// A simulated person playing one level: unlike the autoplay bot it knows only what is on
// the screen. Each frame it looks at the picture (every drawn piece of a target, the boss,
// a bomb, wood or a wall, projected through the camera into screen pixels), but it acts on
// what it saw `reaction` seconds ago, judges speeds from how things moved, leads a moving
// target by straight-line guessing, and taps with an aim and a timing error. Now and then
// it throws too early at something moving. It never reads movers, slides, colliders or
// the round's flags beyond what the screen shows (the axe icons, a flying axe).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace content {

/// How a person plays. Times in seconds of game time; distances as fractions of the screen
/// width, so a profile means the same on every screen.
struct PlayerProfile {
    std::string name = "casual";
    double reaction = 0.25;                   ///< from what the screen shows to a decision on it
    double aimSpread = 0.03;                  ///< standard deviation of the tap's x and y
    double timingSpread = 0.05;               ///< standard deviation of when the tap lands, around its plan
    double speedError = 0.15;                 ///< relative standard deviation of a judged speed
    double earlyChance = 0.15;                ///< chance that a throw at something moving goes out too early
    double earlyMin = 0.12, earlyMax = 0.35;  ///< how much too early, drawn between these
    double margin = 0.035;                    ///< room the player wants around the spot it aims at
    double patience = 4;                      ///< waiting this long, it settles for a worse shot
    double throwGap = 0.3;                    ///< at least this long between two throws
    double study = 0.6;                       ///< watches the level this long before the first throw
    double caution = 0.12;  ///< room left to a moving thing, per pixel it moves until the axe is there
    bool wary = false;      ///< keeps clear of where a moving thing would be if it turned back

    /// "novice", "casual" or "expert"; none for any other name.
    [[nodiscard]] static std::optional<PlayerProfile> named(const std::string& name);
    /// The three, easiest first.
    [[nodiscard]] static std::vector<PlayerProfile> all();
};

struct TrialResult {
    bool won = false;
    int axes = 0;        ///< axes thrown
    double seconds = 0;  ///< game time until the round was decided (or given up)
    float clock = 0;     ///< what the round's own clock showed then (the stars' time)
};

class SimulatedPlayer {
public:
    SimulatedPlayer(eng::Engine& engine, PlayerProfile profile, std::uint64_t seed);
    ~SimulatedPlayer();
    SimulatedPlayer(const SimulatedPlayer&) = delete;
    SimulatedPlayer& operator=(const SimulatedPlayer&) = delete;

    /// Looks at the screen and taps, if this frame calls for it. Call before every frame.
    void beforeFrame(float dt);
    [[nodiscard]] int throws() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

/// Plays level `level` once, from its start, in a headless engine of its own seeded with
/// `seed`: won when the round is won without a revive. A round undecided after `timeLimit`
/// seconds counts as lost. The caller sets up the shared preferences and the assets folder.
[[nodiscard]] TrialResult playLevelOnce(int level, const PlayerProfile& profile, std::uint64_t seed,
                                        double timeLimit = 60);

}  // namespace content
