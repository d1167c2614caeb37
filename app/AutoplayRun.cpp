#include "app/AutoplayRun.h"
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include "ads/AdvertLayer.h"
#include "app/WindowLoop.h"
#include "content/Autoplay.h"
#include "content/LevelManifest.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "service/VESSAManager.h"

namespace app {

namespace {

std::vector<content::AutoplayLevelResult> playWindowed(eng::Engine& engine, const Options& opt,
                                                       const content::AutoplayOptions& bot, int& loopCode,
                                                       std::optional<int>& interrupted) {
    auto player = std::make_shared<content::AutoplayBot>(engine, bot);
    player->onLevelEnd([](const content::AutoplayLevelResult& r) {
        std::printf("%s\n", content::autoplayProgressLine(r).c_str());
        std::fflush(stdout);
    });
    player->begin();
    // After each frame is before the next: the bot taps for the frame to come.
    engine.addPostFrameHook([player](eng::Engine& e) {
        player->beforeFrame(e.deltaTime());
        if (player->done()) e.requestQuit();
    });
    WindowLoopOptions w;
    w.width = opt.windowWidth;
    w.height = opt.windowHeight;
    w.frames = opt.frames;
    w.screenshot = opt.screenshot;
    w.printTiming = opt.printTiming;
    w.msaa = opt.msaa;
    w.fixedDeltaTime = opt.record ? 1.0f / 60.0f : 0.0f;
    w.paced = true;
    loopCode = runWindowed(engine, w);
    // Closed (the window, a signal) before the bot was done, not at the end of --frames.
    const bool bounded = opt.frames && engine.frameCount() >= static_cast<std::uint64_t>(*opt.frames);
    if (!player->done() && !bounded)
        player->interrupt();
    else
        player->stop();
    interrupted = player->interruptedLevel();
    return player->results();
}

}  // namespace

int runAutoplay(eng::Engine& engine, const Options& opt) {
    content::AutoplayOptions bot;
    bot.from = opt.levelsFrom;
    bot.to = opt.levelsTo > 0 ? opt.levelsTo : content::levelCount();
    // A recorded run is the game's own flow with the bot's taps, so that they alone replay it.
    bot.followGame = opt.record.has_value();
    // Otherwise the bot skips the main menu, so it starts the service layer as the menu would
    // (once per process): level reports and level-end ads run as in a game.
    Vessa::advertisement::AdvertLayer::install();
    if (!bot.followGame) Vessa::VESSAManager::init();
    // On screen the bot takes a breath between throws, so the demo can be followed.
    if (!opt.headless) bot.pause = 0.35;
    int loopCode = 0;
    std::optional<int> interrupted;
    auto results = opt.headless ? content::runAutoplayHeadless(engine, bot, true, &interrupted)
                                : playWindowed(engine, opt, bot, loopCode, interrupted);
    const auto won = std::count_if(results.begin(), results.end(), [](const auto& r) { return r.won; });
    const int asked = bot.to - bot.from + 1;
    if (interrupted) std::printf("autoplay: stopped during level %d (the game was closed)\n", *interrupted);
    std::printf("autoplay: won %d of %d levels\n", static_cast<int>(won), asked);
    if (opt.report && !content::writeAutoplayReport(*opt.report, results)) return 1;
    if (content::levelFileRefused() || loopCode != 0) return 1;
    // A run closed early failed only if a level it finished was lost.
    if (interrupted) return won == static_cast<long>(results.size()) ? 0 : 1;
    return won == asked ? 0 : 1;
}

}  // namespace app
