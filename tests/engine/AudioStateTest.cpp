// The sound switch and the hold for full-screen ads reach the sound backend, whether it
// was installed before or after they changed.
#include <gtest/gtest.h>
#include <vector>
#include "engine/audio/Audio.h"

namespace {

// Keeps the values handed to applyMuted and applyPaused in the order they arrive, so a test can
// compare the whole sequence and notice a missing or repeated call.
struct RecordingBackend : eng::AudioBackend {
    std::vector<bool> mutes, pauses;
    int play(eng::AudioClip&, float) override { return -1; }
    void stop(int) override {}
    bool playing(int) const override { return false; }

protected:
    void applyMuted(bool m) override { mutes.push_back(m); }
    void applyPaused(bool p) override { pauses.push_back(p); }
};

struct AudioStateTest : ::testing::Test {
    // Backend pointer, mute and pause are static and outlive a test. The pointer is cleared first
    // because the backends are locals of the test body and are gone by now; the two resets must
    // not call into them.
    void TearDown() override {
        eng::AudioBackend::setCurrent(nullptr);
        eng::AudioBackend::setMuted(false);
        eng::AudioBackend::setPaused(false);
    }
};

TEST_F(AudioStateTest, MuteAndPauseReachTheBackendNowAndWhenItComesLater) {
    RecordingBackend early;
    eng::AudioBackend::setCurrent(&early);
    eng::AudioBackend::setMuted(true);
    eng::AudioBackend::setPaused(true);
    eng::AudioBackend::setPaused(true);  // no change, nothing sent
    // The leading false is the state handed over on installation; the setter then adds true. The
    // repeated setPaused(true) adds no third entry.
    EXPECT_EQ(early.mutes, (std::vector<bool>{false, true}));
    EXPECT_EQ(early.pauses, (std::vector<bool>{false, true}));
    EXPECT_TRUE(eng::AudioBackend::muted());
    EXPECT_TRUE(eng::AudioBackend::paused());

    RecordingBackend late;
    eng::AudioBackend::setCurrent(&late);
    // Installation sends the state in force just once: a single true, with no false before it.
    EXPECT_EQ(late.mutes, std::vector<bool>{true});
    EXPECT_EQ(late.pauses, std::vector<bool>{true});
    eng::AudioBackend::setPaused(false);
    eng::AudioBackend::setMuted(false);
    EXPECT_EQ(late.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(late.mutes, (std::vector<bool>{true, false}));
}

}  // namespace
