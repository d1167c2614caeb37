// The mix: effects and the music loop summed in floats, the music ducked under effects,
// held under an ad, silent when switched off, and a limiter that keeps the output below
// full scale; over the level-10 boss win (the loudest moment the game has) too.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include "content/Autoplay.h"
#include "content/Scenes.h"
#include "content/art/Music.h"
#include "content/art/Sounds.h"
#include "content/art/Warmup.h"
#include "engine/audio/SoftMixer.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"

namespace {

// Feeds sine tones of known level into a mixer and reads peaks from the rendered samples, then
// checks which loop each scene plays and how loud a whole boss level gets. tone() builds the clips
// and peakOf() renders them. Each render also moves the mixer's clock on, so the order and the
// lengths of the peakOf() calls are part of what a test checks. For the played level,
// RenderedBackend turns frame time into rendered blocks, and the mixer's running peaks are read at
// the end.
eng::AudioClipRef tone(float amplitude, float seconds) {
    auto c = std::make_shared<eng::AudioClip>();
    c->sampleRate = 44100;
    std::vector<float> samples(std::size_t(seconds * 44100));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * std::sin(6.2831853f * 440.0f * float(i) / 44100.0f);
    c->setSamples(samples);
    return c;
}

// Renders that much time as interleaved stereo and returns the largest absolute sample. The voices
// move on by the same time, so two calls in a row measure two successive stretches.
float peakOf(eng::SoftMixer& m, float seconds) {
    std::vector<float> out(std::size_t(seconds * float(m.sampleRate())) * 2);
    m.render(out.data(), int(out.size() / 2), 2);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    return peak;
}

TEST(SoftMixer, SumsTheVoicesAndLimitsThemBelowFullScale) {
    eng::SoftMixer m;
    auto a = tone(0.3f, 1), loud = tone(0.9f, 1);
    m.play(*a, 1.0f);
    EXPECT_NEAR(peakOf(m, 0.2f), 0.3f, 0.01f) << "one quiet voice passes as it is";
    // The quiet tone has played 0.2 s, which is 88 whole cycles of 440 Hz, so the four loud ones
    // start in phase with it. The sum can reach 0.3 + 4 × 0.9 = 3.9, far enough over full scale to
    // put the limiter to work.
    for (int i = 0; i < 4; ++i) m.play(*loud, 1.0f);
    EXPECT_LE(peakOf(m, 0.5f), eng::SoftMixer::CEILING + 1e-6f);
    EXPECT_GT(m.sumPeak(), 3.0f) << "the voices did add up past full scale";
    EXPECT_LT(m.outputPeak(), 1.0f);
}

TEST(SoftMixer, MusicDucksUnderEffectsLoopsAndFollowsTheSwitchAndTheAdPause) {
    eng::SoftMixer m;
    // The music holds 110 whole cycles, so its loop joins without a jump that could disturb the
    // measured peak.
    auto music = tone(0.5f, 0.25f), hit = tone(0.2f, 0.3f);
    const int h = m.play(*music, 1.0f, true);
    EXPECT_NEAR(peakOf(m, 0.5f), 0.5f, 0.02f) << "alone, at its own level";
    EXPECT_TRUE(m.playing(h)) << "past its end: it loops";
    m.play(*hit, 1.0f);
    (void)peakOf(m, 0.1f);  // the duck comes in
    EXPECT_LT(peakOf(m, 0.1f), 0.5f * eng::SoftMixer::MUSIC_DUCKED + 0.2f + 0.03f);
    (void)peakOf(m, 1.5f);  // the hit is over; the music comes back
    EXPECT_NEAR(peakOf(m, 0.3f), 0.5f, 0.03f);
    m.setMuted(true);
    EXPECT_EQ(peakOf(m, 0.2f), 0.0f);
    // Unmuted before the pause, so that the silence measured next comes from the pause alone.
    m.setMuted(false);
    m.setPaused(true);
    EXPECT_EQ(peakOf(m, 0.2f), 0.0f);
    m.setPaused(false);
    m.stopMusic();
    EXPECT_FALSE(m.playing(h));
}

TEST(SoftMixer, PlaysAClipAtItsOwnRateFromItsOwnSamplesAndResamplesAnotherOnce) {
    struct Case {
        int mixerRate;
        bool shared;  // the voice plays the clip's own samples, no copy
    };
    for (const Case& c : {Case{44100, true}, Case{48000, false}, Case{22050, false}}) {
        eng::SoftMixer m(c.mixerRate);
        auto clip = tone(0.4f, 0.5f);
        const long before = clip->data().use_count();
        const int a = m.play(*clip, 1.0f);
        const int b = m.play(*clip, 1.0f, true);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        // Counted as a difference, so owners from before the two plays cancel out. At the clip's
        // own rate each of the two voices holds a share of the samples; at another rate neither
        // does.
        EXPECT_EQ(clip->data().use_count() - before, c.shared ? 2 : 0) << c.mixerRate;
        // Both voices play the same tone and would add up to 0.8, so one has to go before the
        // level is measured.
        m.stop(b);
        EXPECT_NEAR(peakOf(m, 0.2f), 0.4f, 0.01f) << c.mixerRate << ": the tone at its level";
    }
}

/// Plays into a soft mixer as game time passes, as the device would.
class RenderedBackend : public eng::AudioBackend {
public:
    eng::SoftMixer mixer;
    int play(eng::AudioClip& clip, float volume) override { return mixer.play(clip, volume, false); }
    int playMusic(eng::AudioClip& clip, float volume) override { return mixer.play(clip, volume, true); }
    void stop(int h) override { mixer.stop(h); }
    bool playing(int h) const override { return mixer.playing(h); }
    void advance(float seconds) {
        owed_ += seconds * float(mixer.sampleRate());
        // Only whole frames can be rendered; the fraction stays in owed_ for the next call. At
        // 44100 Hz, steps of 1/80 s are 551.25 frames: three calls render 551 and the fourth 552,
        // so no time is lost.
        const int frames = int(owed_);
        owed_ -= float(frames);
        block_.resize(std::size_t(frames) * 2);
        mixer.render(block_.data(), frames, 2);
    }

private:
    float owed_ = 0;
    std::vector<float> block_;
};

TEST(Mix, TheWarmUpComposesTheLevelLoopAndTheMenuLoopOnlyForARunThatOpensOnAMenu) {
    { art::Warmup warmup; }  // its threads are joined when it goes
    EXPECT_TRUE(art::levelMusic()->made());
    // Holds only while nothing earlier in the process has composed the menu loop, so this check
    // has to come before the second warm-up.
    EXPECT_FALSE(art::menuMusic()->made()) << "2 MB of samples a run that never opens a menu would keep";
    { art::Warmup warmup(/*menuFirst=*/true); }
    EXPECT_TRUE(art::menuMusic()->made()) << "else the menu's first frame waits for it on the main thread";
}

TEST(Mix, MenusPlayTheCalmLoopAndLevelsTheLivelyOne) {
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Engine::Settings settings;
    settings.headless = true;
    eng::Engine engine(settings);
    content::installScenes(engine);
    // The level selection comes up twice: once from another menu, where the loop stays the same,
    // and once from a level, where it has to change back.
    const struct {
        const char* scene;
        eng::AudioClipRef loop;
    } cases[] = {
        {"MainMenu", art::menuMusic()},
        {"LevelSelection", art::menuMusic()},
        {"1", art::levelMusic()},
        {"LevelSelection", art::menuMusic()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        engine.scenes().loadScene(c.scene);
        engine.run(2, 1.0 / 60);
        EXPECT_EQ(eng::Music::current(), c.loop);
    }
}

TEST(Mix, TheLevelTenBossWinStaysBelowFullScale) {
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    eng::Engine::Settings settings;
    settings.headless = true;
    settings.seed = 3;
    eng::Engine engine(settings);
    content::installScenes(engine);
    RenderedBackend backend;
    eng::AudioBackend::setCurrent(&backend);
    // Unscaled time keeps the sound at its real pace when the game's time scale changes.
    engine.addPostFrameHook([&](eng::Engine& e) { backend.advance(e.unscaledDeltaTime()); });
    content::AutoplayOptions options;
    options.from = 10;
    options.to = 10;
    const auto results = content::runAutoplayHeadless(engine, options, false);
    // The backend is a local registered by pointer, so it is taken out before it goes away, and
    // ahead of the ASSERT, which may leave the test early.
    eng::AudioBackend::setCurrent(nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].won);
    EXPECT_EQ(eng::Music::current(), art::levelMusic()) << "the level's loop played under it";
    // A silent run would pass the ceiling check below without proving anything.
    EXPECT_GT(backend.mixer.sumPeak(), 0.5f) << "something sounded";
    EXPECT_LE(backend.mixer.outputPeak(), eng::SoftMixer::CEILING + 1e-6f);
}

}  // namespace
