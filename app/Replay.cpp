/*
 * Both directions work through the engine's input filter: the recorder logs the events that pass
 * through it, and the replay empties the list and fills in recorded ones. The recorder wraps
 * whatever filter it finds when it starts, so a replay that is itself to be recorded has to be
 * installed first. Both sides key events by the engine's frame count and convert positions between
 * the recording's screen size and the current one. Game options travel as command-line words,
 * written by gameOptions and parsed again by replayOptions. useFrameClocks derives its clocks from
 * one running sum of frame times.
 */
#include "app/Replay.h"
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include "ads/AdvertBaseController.h"
#include "engine/core/Engine.h"
#include "engine/core/Owner.h"
#include "service/VESSAManager.h"

namespace app {

namespace {

using Kind = eng::InputEvent::Kind;

/// Positions from one screen size to another (a window made smaller to fit the display).
eng::Vec2 scaled(eng::Vec2 p, float sx, float sy) {
    return {p.x * sx, p.y * sy};
}

}  // namespace

struct RunRecorder::State {
    ~State() {
        if (file) std::fclose(file);
    }
    gsl::owner<std::FILE*> file = nullptr;
    std::string path;
    int failure = 0;  // errno of the first write that failed

    void check(bool ok) {
        // Keeps the first failure only. A failed stream call may leave errno at 0, so EIO stands
        // in and the failure still counts.
        if (!ok && !failure) failure = errno ? errno : EIO;
    }
    Recording header;
    bool headerWritten = false;
    bool pointerHeld = false;

    void writeHeader(const eng::Engine& engine) {
        // Written late, at the first filtered frame or in finish, so that it takes the screen size
        // the engine has by then.
        if (headerWritten) return;
        header.screenWidth = engine.settings().screenWidth;
        header.screenHeight = engine.settings().screenHeight;
        check(std::fputs(recordingHeader(header).c_str(), file) >= 0);
        headerWritten = true;
    }

    void note(const eng::Engine& engine, const std::vector<eng::InputEvent>& events) {
        writeHeader(engine);
        // Kept in the recording's screen size if the window changed size since (fullscreen).
        const float sx = float(header.screenWidth) / float(engine.settings().screenWidth);
        // With a header 540 wide and a window now 1080 wide, sx is 0.5 and a tap at x 600 is
        // stored as 300.
        const float sy = float(header.screenHeight) / float(engine.settings().screenHeight);
        std::optional<eng::InputEvent> lastMove;
        bool wrote = false;
        auto write = [&](eng::InputEvent e) {
            e.pos = scaled(e.pos, sx, sy);
            check(std::fprintf(file, "%s\n", recordingLine({engine.frameCount(), e}).c_str()) >= 0);
            wrote = true;
        };
        for (const eng::InputEvent& e : events) {
            // Only a held pointer's moves can matter, and only where it ended up in the frame.
            if (e.kind == Kind::PointerMove) {
                // Each later move overwrites the one before: down, move, move, up in one frame is
                // stored as down, the second move, up.
                if (pointerHeld) lastMove = e;
                continue;
            }
            // The pending move goes out before the event that followed it, so a release is still
            // preceded by the position the pointer had reached.
            if (lastMove) write(*std::exchange(lastMove, std::nullopt));
            if (e.kind == Kind::PointerDown) pointerHeld = true;
            if (e.kind == Kind::PointerUp) pointerHeld = false;
            write(e);
        }
        if (lastMove) write(*lastMove);
        // Flushed in each frame that wrote an input, so those lines have left the process's buffer
        // if it crashes later.
        if (wrote) check(std::fflush(file) == 0);
    }
};

std::shared_ptr<RunRecorder> RunRecorder::start(eng::Engine& engine, const Options& opt, const std::string& path,
                                                std::string* error) {
    // The constructor is private, which std::make_shared could not reach.
    std::shared_ptr<RunRecorder> rec(new RunRecorder());
    rec->s_ = std::make_unique<State>();
    rec->s_->file = std::fopen(path.c_str(), "w");
    rec->s_->path = path;
    if (!rec->s_->file) {
        if (error) *error = "cannot be written";
        return nullptr;
    }
    rec->s_->header.seed = opt.seed.value_or(0);
    rec->s_->header.options = gameOptions(opt);
    // After a replay's filter, if there is one: a replayed run records what it replayed.
    engine.input().setFilter([before = engine.input().filter(), weak = std::weak_ptr<RunRecorder>(rec),
                              &engine](std::vector<eng::InputEvent>& events) {
        if (before) before(events);
        // The filter holds only a weak handle: it does not keep the recorder, and with it the open
        // file, alive, and it records nothing once the recorder is gone.
        if (auto r = weak.lock()) r->s_->note(engine, events);
    });
    return rec;
}

bool RunRecorder::finish(std::uint64_t frames, std::string* error) {
    State& st = *s_;
    // A repeated call writes nothing and returns the first call's result, though without filling
    // in the reason.
    if (!st.file) return st.failure == 0;
    // If no frame has passed the filter yet, the header is still missing and must come before the
    // end line.
    if (auto* engine = eng::Engine::current()) st.writeHeader(*engine);
    st.check(std::fprintf(st.file, "end %llu\n", static_cast<unsigned long long>(frames)) >= 0);
    st.check(std::fflush(st.file) == 0 && !std::ferror(st.file));
    // Closing can fail too, so its result counts. Clearing the pointer afterwards keeps the
    // destructor from closing the file twice.
    st.check(std::fclose(st.file) == 0);
    st.file = nullptr;
    if (!st.failure) return true;
    std::remove(st.path.c_str());  // a recording cut short would replay another run
    if (error) *error = std::string("cannot be written (") + std::strerror(st.failure) + ")";
    return false;
}

RunRecorder::~RunRecorder() = default;  // State closes a file left open

// Unset options are left out. The seed is not among these words because the header carries it in a
// field of its own.
std::vector<std::string> gameOptions(const Options& opt) {
    std::vector<std::string> out;
    if (opt.level) out.insert(out.end(), {"--level", std::to_string(*opt.level)});
    if (opt.lang) out.insert(out.end(), {"--lang", *opt.lang});
    if (opt.scene) out.insert(out.end(), {"--scene", *opt.scene});
    if (opt.adSandbox) {
        std::error_code ec;
        // Made absolute so that a replay started from another working directory finds the same
        // file; if that fails, the path is kept as given.
        const auto file = std::filesystem::absolute(*opt.adSandbox, ec);
        out.insert(out.end(), {"--ad-sandbox", ec ? *opt.adSandbox : file.string()});
    }
    return out;
}

ParseResult replayOptions(const Options& given, const Recording& recording, const std::string& recordingDir) {
    ParseResult r;
    for (auto [set, flag] : {std::pair{given.level.has_value(), "--level"}, std::pair{given.lang.has_value(), "--lang"},
                             std::pair{given.scene.has_value(), "--scene"}, std::pair{given.seed.has_value(), "--seed"},
                             std::pair{given.adSandbox.has_value(), "--ad-sandbox"},
                             std::pair{given.frames.has_value(), "--frames"}, std::pair{given.autoplay, "--autoplay"}})
        if (set) {
            r.error = std::string(flag) + " does not go with --replay: the recording decides it";
            return r;
        }
    ParseResult recorded = parseOptions(recording.options);
    if (!recorded.ok()) {
        r.error = "the recording's options: " + recorded.error;
        return r;
    }
    Options& o = r.options;
    // Starts from the command line, then overwrites only the fields below. Any other option found
    // in the recording is parsed but has no effect.
    o = given;
    const Options& g = recorded.options;
    o.level = g.level;
    o.lang = g.lang;
    o.scene = g.scene;
    if (g.adSandbox) {
        std::filesystem::path file(*g.adSandbox);
        o.adSandbox = (file.is_relative() ? std::filesystem::path(recordingDir) / file : file).string();
    }
    o.seed = recording.seed;
    o.windowWidth = recording.screenWidth;
    o.windowHeight = recording.screenHeight;
    // A run that never ended (it crashed) goes on two seconds past its last input.
    const std::uint64_t last = recording.inputs.empty() ? 0 : recording.inputs.back().frame;
    // With a last input at frame 120 and 60 frames per second, the replay runs 240 frames; with no
    // inputs at all, 120.
    o.frames = static_cast<int>(recording.end.value_or(last + 2 * std::uint64_t(recording.framesPerSecond)));
    return r;
}

void installReplay(eng::Engine& engine, const Recording& recording) {
    auto inputs = std::make_shared<std::vector<Recording::Input>>(recording.inputs);
    // The position is shared, so a copy of this filter, such as the one a recorder wraps,
    // continues from the same event.
    auto next = std::make_shared<std::size_t>(0);
    const float w = float(recording.screenWidth), h = float(recording.screenHeight);
    engine.input().setFilter([inputs, next, w, h, &engine](std::vector<eng::InputEvent>& events) {
        events.clear();  // the player's own taps and keys are not part of the replay
        const float sx = float(engine.settings().screenWidth) / w, sy = float(engine.settings().screenHeight) / h;
        // Relies on the inputs being in frame order. Testing for at or before the current frame
        // delivers an event whose frame has already passed instead of letting it block those
        // behind it.
        for (; *next < inputs->size() && (*inputs)[*next].frame <= engine.frameCount(); ++*next) {
            eng::InputEvent e = (*inputs)[*next].event;
            e.pos = scaled(e.pos, sx, sy);
            events.push_back(e);
        }
    });
}

void useFrameClocks(eng::Engine& engine) {
    namespace ad = Vessa::advertisement;
    auto seconds = std::make_shared<double>(0);
    // The sum grows only after a frame, so every reading taken within one frame gives the same
    // time.
    engine.addPostFrameHook([seconds](eng::Engine& e) { *seconds += e.unscaledDeltaTime(); });
    // The wall clock starts at the real time of the start: only its differences are used.
    const auto wallStart = std::chrono::system_clock::now();
    auto since = [seconds] { return std::chrono::duration<double>(*seconds); };
    Vessa::VESSAManager::setWallClock([since, wallStart] {
        using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;  // 100 ns, as the clock counts
        // After 1.5 seconds of frame time the result is 15,000,000 ticks above the starting value.
        return std::chrono::duration_cast<Ticks>(wallStart.time_since_epoch() + since()).count();
    });
    Vessa::VESSAManager::setLevelClock([since] {
        // The time point is simply the elapsed frame time counted from the clock's zero, whereas
        // the ad units' clock below is offset by the real steady time of this call.
        return std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(since()));
    });
    const auto steadyStart = std::chrono::steady_clock::now();
    ad::AdvertBaseController::setNow([since, steadyStart] {
        return steadyStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(since());
    });
}

}  // namespace app
