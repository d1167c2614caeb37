// timberline: command line, then the window loop or the headless loop.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>
#include "app/AdOverlay.h"
#include "app/AutoplayRun.h"
#include "app/Options.h"
#include "app/WindowLoop.h"
#include "content/Scenes.h"
#include "content/art/Sounds.h"
#include "content/art/Warmup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UILayout.h"
#include "service/VESSAManager.h"

namespace {

int printPrefs() {
    for (auto& [key, value] : eng::Preferences::shared().all()) std::cout << key << '\t' << value << '\n';
    return 0;
}

int runHeadless(eng::Engine& engine, const app::Options& opt) {
    const int frames = opt.frames.value_or(600);
    eng::Log::info("Running headless: " + std::to_string(frames) + " frames of 1/60 s");
    engine.run(frames, 1.0f / 60.0f);
    return 0;
}

app::WindowLoopOptions windowOptions(const app::Options& opt) {
    app::WindowLoopOptions w;
    w.width = opt.windowWidth;
    w.height = opt.windowHeight;
    w.frames = opt.frames;
    w.screenshot = opt.screenshot;
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = app::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok()) {
        std::fprintf(stderr, "timberline: %s (see --help)\n", parsed.error.c_str());
        return 2;
    }
    const app::Options& opt = parsed.options;
    if (opt.help) {
        std::cout << app::usage();
        return 0;
    }
    if (opt.version) {
        std::cout << "timberline " << eng::Device::version() << '\n';
        return 0;
    }

    // Initialisation: data folder, log file, preferences, language.
    if (opt.dataDir) eng::Paths::setDataDir(*opt.dataDir);
    eng::Log::openFile(eng::Paths::dataDir() + "/timberline.log");
    eng::Log::setStderrMinimum(eng::LogChannel::Warning);  // the log file keeps every line
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(eng::Paths::dataDir() + "/prefs.db"));
    if (opt.printPrefs) return printPrefs();
    if (opt.lang) eng::Device::setLanguage(*opt.lang == "zh" ? "zh_CN" : "en_US");

    art::Warmup artWarmup;  // the art paints itself on other threads meanwhile

    eng::Engine::Settings settings;
    settings.headless = opt.headless;
    settings.screenWidth = opt.windowWidth;
    settings.screenHeight = opt.windowHeight;
    if (opt.seed) settings.seed = *opt.seed;
    eng::Engine engine(settings);
    content::installScenes(engine);
    eng::installTapRouting(engine);
    eng::setClickSound(art::clickSound());
    app::installAdOverlay(engine);
    // The main menu starts the service layer and moves on to the level to resume; a run
    // that opens a level directly starts the service layer itself.
    if (opt.level) {
        Vessa::VESSAManager::init();
        engine.scenes().loadScene(std::to_string(*opt.level));
    } else {
        engine.scenes().loadScene("MainMenu");
    }

    // The loop: a window unless --headless; the bot plays it with --autoplay.
    int rc = opt.autoplay   ? app::runAutoplay(engine, opt)
             : opt.headless ? runHeadless(engine, opt)
                            : app::runWindowed(engine, windowOptions(opt));
    if (content::levelFileRefused()) rc = 1;

    // Shutdown.
    eng::Log::closeFile();
    return rc;
}
