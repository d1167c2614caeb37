// timberline: command line, then the window loop or the headless loop.
#include <sys/stat.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include "ads/AdvertLayer.h"
#include "ads/AdvertManager.h"
#include "ads/AdvertPlacement.h"
#include "ads/AdvertReport.h"
#include "ads/networks/Sandbox.h"
#include "app/AdOverlay.h"
#include "app/AutoplayRun.h"
#include "app/CheckConfig.h"
#include "app/Options.h"
#include "app/PlayerSession.h"
#include "app/QuitSignals.h"
#include "app/Replay.h"
#include "app/SaveNotice.h"
#include "app/SceneShot.h"
#include "app/ScreenPrint.h"
#include "app/TerminalLog.h"
#include "app/UpdateConfig.h"
#include "app/WindowLoop.h"
#include "content/LevelManifest.h"
#include "content/Scenes.h"
#include "content/art/Sounds.h"
#include "content/art/Warmup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Timing.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/FontLookup.h"
#include "engine/ui/UILayout.h"
#include "screens/MainMenu.h"
#include "screens/SoundSetting.h"
#include "service/VESSAConsent.h"
#include "service/VESSALanguages.h"
#include "service/VESSAManager.h"
#include "service/VESSAUtil.h"
#include "service/VessaSettings.h"

namespace {

/// Makes the sandbox ad settings in `path` those of this run; false, with a line naming the
/// file, when it cannot be read or is not valid (nothing is taken from it then).
bool useAdSandbox(const std::string& path) {
    const auto text = eng::Paths::readFile(path);  // bounded, regular files only
    std::string error = "cannot be read";
    if (text && Vessa::advertisement::sandbox::Sandbox::loadSettingsText(*text, &error)) return true;
    std::fprintf(stderr, "timberline: --ad-sandbox %s: %s\n", path.c_str(), error.c_str());
    return false;
}

/// Prints the store as it is: read-only, nothing made, moved or written. 1, with a line
/// saying why, when there is no store to print or it cannot be read.
int printPrefs(const std::string& dataDir) {
    const std::string path = dataDir + "/prefs.db";
    struct stat st {};
    std::string missing;
    if (::stat(dataDir.c_str(), &st) != 0)
        missing = "the data folder " + dataDir + (errno == ENOENT ? " does not exist" : " cannot be read: ") +
                  (errno == ENOENT ? "" : std::strerror(errno));
    else if (!S_ISDIR(st.st_mode))
        missing = "the data folder " + dataDir + " is not a folder";
    else if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        missing = path + " does not exist";
    if (!missing.empty()) {
        std::fprintf(stderr, "timberline: %s; nothing is stored there\n", missing.c_str());
        return 1;
    }
    eng::Preferences prefs(path, eng::Preferences::Access::ReadOnly);
    // A stored configuration's network keys are not shown in the clear.
    for (auto& [key, value] : prefs.all()) std::cout << key << '\t' << Vessa::VESSAUtil::maskedAppKeys(value) << '\n';
    return prefs.damaged() || prefs.readFailed() ? 1 : 0;
}

int runHeadless(eng::Engine& engine, const app::Options& opt) {
    const int frames = opt.frames.value_or(600);
    eng::Log::info("Running headless: " + std::to_string(frames) + " frames of 1/60 s");
    engine.run(frames, 1.0f / 60.0f);
    return 0;
}

/// The options of a replay, from the recording at `path` and the command line; none, with
/// a line naming the file and what is wrong, when they do not make a run.
std::optional<app::Options> withRecording(const app::Options& given, const std::string& path) {
    const auto text = eng::Paths::readFile(path);
    std::string error = "cannot be read";
    if (text) {
        if (auto recording = app::parseRecording(*text, &error)) {
            auto merged = app::replayOptions(given, *recording, std::filesystem::path(path).parent_path().string());
            if (merged.ok()) return merged.options;
            error = merged.error;
        }
    }
    std::fprintf(stderr, "timberline: --replay %s: %s\n", path.c_str(), error.c_str());
    return std::nullopt;
}

app::WindowLoopOptions windowOptions(const app::Options& opt) {
    app::WindowLoopOptions w;
    w.width = opt.windowWidth;
    w.height = opt.windowHeight;
    w.frames = opt.frames;
    w.screenshot = opt.screenshot;
    w.printTiming = opt.printTiming;
    w.msaa = opt.msaa;
    // Recorded and replayed runs step fixed frames, paced as a real-time run is.
    if (opt.record || opt.replay) {
        w.fixedDeltaTime = 1.0f / 60.0f;
        w.paced = true;
    }
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    eng::Timing::add("before main", eng::Device::msSinceProcessStart());
    auto parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok()) {
        std::fprintf(stderr, "timberline: %s (see --help)\n", parsed.error.c_str());
        return 2;
    }
    app::Options opt = parsed.options;
    if (opt.help) {
        std::cout << app::usage();
        return 0;
    }
    if (opt.version) {
        std::cout << "timberline " << eng::Device::version() << '\n';
        return 0;
    }

    if (!opt.checkConfig.empty()) return app::runCheckConfig(opt.checkConfig);

    std::optional<app::Recording> replay;
    if (opt.replay) {
        auto replayed = withRecording(opt, *opt.replay);
        if (!replayed) return 2;
        opt = *replayed;
        std::string unused;
        replay = app::parseRecording(*eng::Paths::readFile(*opt.replay), &unused);
    }
    // A recorded run draws its seed when none is given: the recording keeps it.
    if (opt.record && !opt.seed) opt.seed = std::random_device{}() & 0xffffffu;
    if (opt.adSandbox && !useAdSandbox(*opt.adSandbox)) return 2;

    // Initialisation: data folder (one game at a time), log file, preferences, language.
    const std::string givenDataDir = opt.dataDir.value_or(eng::Paths::defaultDataDir());
    if (opt.printPrefs) return printPrefs(eng::DataFolder::resolved(givenDataDir));
    if (auto why = eng::DataFolder::prepare(givenDataDir)) {
        std::fprintf(stderr, "timberline: the data folder %s %s\n", givenDataDir.c_str(), why->c_str());
        return 1;
    }
    const std::string dataDir = eng::DataFolder::resolved(givenDataDir);  // links to it followed once
    std::string lockError;
    const auto lock = eng::DataFolder::lock(dataDir, &lockError);
    if (lock == eng::DataFolder::Lock::HeldElsewhere) {
        std::fprintf(stderr, "timberline: another timberline is running with the data folder %s\n", dataDir.c_str());
        return 1;
    }
    if (lock == eng::DataFolder::Lock::CannotBeTaken) {
        // Without it a second game could write over this one's progress.
        std::fprintf(stderr, "timberline: the lock file %s/timberline.lock cannot be taken (%s); not starting\n",
                     dataDir.c_str(), lockError.c_str());
        return 1;
    }
    eng::Paths::setDataDir(dataDir);
    const auto setupStart = std::chrono::steady_clock::now();
    const std::string logPath = dataDir + "/timberline.log";
    const bool logOpen = eng::Log::openFile(logPath);
    const int logErrno = errno;
    app::installTerminalLog(opt.verbose);  // the log file keeps every line
    if (!logOpen) eng::Log::error("Cannot open the log file " + logPath + ": " + std::strerror(logErrno));
    // A folder the run cannot write holds no lock: then nothing at all is written to the store.
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(
        dataDir + "/prefs.db", lock == eng::DataFolder::Lock::ReadOnly ? eng::Preferences::Access::Unsaved
                                                                       : eng::Preferences::Access::ReadWrite));
    SoundSetting::apply();  // the player's sound switch, from the last run
    if (opt.updateConfig) {
        const int rc = app::runUpdateConfig(opt);
        eng::Log::closeFile();
        return rc;
    }
    Vessa::VessaSettings::read();  // its faults are said now, not when first needed
    // Only a played window asks about personalised ads: headless, bot, screenshot, bounded
    // and seeded runs are tools' and tests' runs, and leave the answer unset; so do recorded
    // and replayed runs, whose inputs alone must decide them.
    Vessa::VESSAConsent::setAskingAllowed(!opt.headless && !opt.autoplay && !opt.screenshot && !opt.frames &&
                                          !opt.seed && !opt.record && !opt.replay);
    // --lang stands for the system language its row names first; the text face is the
    // language's, asked for before anything draws or warms up a text.
    if (opt.lang) eng::Device::setLanguage(Vessa::VESSALanguages::byCode(*opt.lang)->locales.front());
    {
        const Vessa::Language& language = Vessa::VESSALanguages::forLocale(eng::Device::systemLanguage());
        eng::requestTextFace({language.face, language.webFace});
    }
    // A recorded bot run follows the game from the menu, which resumes at the first level not
    // won; a range starting elsewhere opens its first level directly, as --level does (and
    // the recording keeps it), or the bot would find itself outside its range at once.
    if (opt.autoplay && opt.record && !opt.level && !opt.scene &&
        MainMenu::getLastUnlockedLevel(content::levelCount()) != opt.levelsFrom)
        opt.level = opt.levelsFrom;

    // With a window the art paints itself on other threads meanwhile; a headless run never
    // draws, so it paints nothing.
    std::optional<art::Warmup> artWarmup;
    if (!opt.headless) artWarmup.emplace(/*menuFirst=*/!opt.scene && !opt.level && !opt.autoplay);

    eng::Engine::Settings settings;
    settings.headless = opt.headless;
    settings.screenWidth = opt.windowWidth;
    settings.screenHeight = opt.windowHeight;
    if (opt.seed) settings.seed = *opt.seed;
    if (opt.seed) Vessa::advertisement::AdvertPlacement::seedRandom(*opt.seed);  // else a draw of its own per run
    eng::Engine engine(settings);
    app::endRunOnQuitSignals(engine);  // before the window: SDL then leaves them to us
    content::installScenes(engine);
    eng::installTapRouting(engine);
    eng::setClickSound(art::clickSound());
    if (replay) app::installReplay(engine, *replay);
    std::shared_ptr<app::RunRecorder> recorder;
    if (opt.record) {
        std::string error;
        recorder = app::RunRecorder::start(engine, opt, *opt.record, &error);
        if (!recorder) {
            std::fprintf(stderr, "timberline: --record %s: %s\n", opt.record->c_str(), error.c_str());
            return 2;
        }
    }
    // A simulated player's session counts the service and ad layers' clocks in its own game time.
    if (opt.record || replay || opt.player) app::useFrameClocks(engine);
    app::installAdOverlay(engine);
    app::installSaveNotice(engine);
    app::startBackgroundRemoteUpdate();
    // The main menu starts the service layer and moves on to the level to resume; a run
    // that opens a level directly starts the service layer itself.
    if (opt.scene) {
        app::openScene(engine, *opt.scene, opt.level.value_or(1));
    } else if (opt.level) {
        Vessa::advertisement::AdvertLayer::install();
        Vessa::VESSAManager::init();
        engine.scenes().loadScene(std::to_string(*opt.level));
    } else {
        engine.scenes().loadScene("MainMenu");
    }

    eng::Timing::add("setup",
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - setupStart).count());

    // The loop: a window unless --headless; the bot plays it with --autoplay.
    int rc = opt.autoplay   ? app::runAutoplay(engine, opt)
             : opt.player   ? app::runPlayerSession(engine, opt)
             : opt.headless ? runHeadless(engine, opt)
                            : app::runWindowed(engine, windowOptions(opt));
    engine.notifyQuit();  // a win still in its sequence is stored
    if (content::levelFileRefused()) rc = 1;
    if (std::string error; recorder && !recorder->finish(engine.frameCount(), &error)) {
        std::fprintf(stderr, "timberline: --record %s: %s\n", opt.record->c_str(), error.c_str());
        rc = 1;
    }
    if (opt.printScreen) std::cout << app::screenText(engine) << std::flush;
    if (opt.adReport) {
        namespace ad = Vessa::advertisement;
        std::cout << ad::advertReportTable(ad::AdvertManager::existing()) << std::flush;
    }

    // Shutdown.
    std::fputs(app::adUnitSummary(logPath).c_str(), stderr);
    eng::Log::closeFile();
    return rc;
}
