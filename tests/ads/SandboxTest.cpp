// The sandbox networks themselves: reproducible decisions, their own thread, the screen.
#include "AdsFixture.h"

#include <atomic>

#include "ads/networks/SandboxScreen.h"
#include "engine/core/Random.h"

namespace adtest {
namespace {

using sb::Sandbox;
using sb::SandboxScreen;

// Sandbox and SandboxScreen are used through static calls, so their state is shared. A test sets
// the clock, seed or behaviour that its result depends on.
class SandboxTest : public AdsTest {};

// Forty fill decisions for one network from a fresh seed. The list also depends on the behaviour
// set for that network, so set the fill rate before calling this.
std::vector<bool> draws(std::uint64_t seed) {
    Sandbox::seed(seed);
    std::vector<bool> out;
    for (int i = 0; i < 40; ++i) out.push_back(Sandbox::decideLoad(Sandbox::TOPON).filled);
    return out;
}

TEST_F(SandboxTest, DecisionsRepeatUnderASeedAndLeaveTheGameRandomAlone) {
    sb::NetworkBehaviour half;
    // At a rate of 0 or 1 the seed would make no difference, and the comparison of seeds 3 and 4
    // would fail.
    half.fillRate = 0.5;
    Sandbox::setBehaviour(Sandbox::TOPON, half);
    eng::Random game(12345);
    // A copy of the generator's state, compared at the end to show that the sandbox decisions drew
    // nothing from it.
    const auto before = game.generator();
    const auto a = draws(3);
    EXPECT_EQ(draws(3), a);
    EXPECT_NE(draws(4), a);
    // Around 20 fills are expected from 40 draws at one half; more than 5 rules out a list that is
    // nearly all refusals.
    EXPECT_EQ(std::count(a.begin(), a.end(), true) > 5, true);
    EXPECT_TRUE(game.generator() == before);
}

TEST_F(SandboxTest, AnswersArriveOnTheWorkerAndFlushWaitsForThem) {
    Sandbox::setClock(sb::SandboxClock::Wall);
    // Both variables are written by the callbacks and read after flush has waited for them.
    std::thread::id seen;
    int delivered = 0;
    Sandbox::deliver(0, [&] {
        seen = std::this_thread::get_id();
        ++delivered;
    });
    // Due later than the first answer, so flush has to wait for its time to come and not merely
    // empty what is ready.
    Sandbox::deliver(0.05, [&] { ++delivered; });
    Sandbox::flush();
    EXPECT_EQ(delivered, 2);
    EXPECT_NE(seen, std::this_thread::get_id());
    EXPECT_FALSE(Sandbox::busy());
}

TEST_F(SandboxTest, UnderTheWallClockAFrameWaitsForNoAnswer) {
    Sandbox::setClock(sb::SandboxClock::Wall);
    // Atomic because the loop below polls it while the callback may be running on the worker.
    std::atomic<int> delivered{0};
    Sandbox::deliver(1.0, [&] { ++delivered; });
    for (int frame = 0; frame < 5; ++frame) SandboxScreen::advance(1.0 / 60.0);
    EXPECT_EQ(delivered, 0) << "the answer's time has not come yet";
    EXPECT_TRUE(Sandbox::busy());
    // Polls for at least 5 s (1000 waits of 5 ms) for an answer due after 1 s, which leaves room
    // for a slow machine.
    for (int i = 0; i < 1000 && delivered == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(delivered, 1) << "it came by itself, with no frame or flush";
}

TEST_F(SandboxTest, UnderTheGameClockAnswersComeWhenFramesHaveCoveredTheirLatency) {
    ASSERT_EQ(Sandbox::clock(), sb::SandboxClock::Game);
    std::vector<int> order;
    // Queued out of order on purpose. The 0.5 s answer must overtake the first, while the two due
    // at 1.0 s must keep the order they were queued in.
    Sandbox::deliver(1.0, [&] { order.push_back(2); });
    Sandbox::deliver(0.5, [&] { order.push_back(1); });
    Sandbox::deliver(1.0, [&] { order.push_back(3); });
    // Under the game clock flush does not move time forward, so answers that are not yet due stay
    // in the queue.
    Sandbox::flush();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(Sandbox::waiting(), 3u);
    for (int frame = 0; frame < 30; ++frame) SandboxScreen::advance(1.0 / 60.0);  // 0.5 s of frames
    EXPECT_EQ(order, std::vector<int>{1});
    for (int frame = 0; frame < 30; ++frame) SandboxScreen::advance(1.0 / 60.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Sandbox::waiting(), 0u);
}

TEST_F(SandboxTest, ANetworkLoadTakesItsLatencyInFrames) {
    // The latency has to be played out here; immediate answers would make the frame count
    // meaningless.
    Sandbox::setImmediate(false);
    sb::NetworkBehaviour b;
    b.fillRate = 1;
    // Equal bounds take the random part out of the latency: 0.75 s at 60 frames a second is
    // exactly 45 frames.
    b.latencyMin = b.latencyMax = 0.75;
    Sandbox::setBehaviour(Sandbox::TOPON, b);
    auto* m = managerWith(configWith(
        R"([{"name":"rv","type":"RewardVideo","launchTime":0,"show":true,"adList":[{"source":"TopOn","adid":"r","loadSecond":0,"showTimes":0}]}])"));
    auto* p = m->getPlacement(std::string("rv"));
    RecordingListener l;
    ASSERT_TRUE(p->load({}, l.ref()));
    int frames = 0;
    while (l.names().empty() && frames < 200) {
        // The answer reaches the listener through the main thread's queue, so this order decides
        // the count. Advancing first and draining second would give 45.
        eng::MainThread::drain();            // start of a frame
        SandboxScreen::advance(1.0 / 60.0);  // end of a frame
        ++frames;
    }
    EXPECT_EQ(frames, 46);  // answered at the end of frame 45 (0.75 s), seen at the start of the next
    EXPECT_EQ(l.names(), std::vector<std::string>{"loaded"});
}

// Values under "default" reach networks that have no entry and also fill the fields an entry
// leaves out: Admob names only latencies and still gets 0.25. A top-level array is refused even
// though it is valid JSON.
TEST_F(SandboxTest, SettingsFileSetsBehaviourAndTiming) {
    ASSERT_TRUE(
        Sandbox::loadSettingsText(R"({"default":{"fillRate":0.25},"networks":{"Admob":{"latencyMin":2,"latencyMax":3}},
        "screen":{"rewardedSeconds":7}})"));
    EXPECT_DOUBLE_EQ(Sandbox::behaviour(Sandbox::TOPON).fillRate, 0.25);
    EXPECT_DOUBLE_EQ(Sandbox::behaviour(Sandbox::ADMOB).fillRate, 0.25);
    EXPECT_DOUBLE_EQ(Sandbox::behaviour(Sandbox::ADMOB).latencyMin, 2);
    EXPECT_DOUBLE_EQ(Sandbox::timing().rewardedSeconds, 7);
    EXPECT_FALSE(Sandbox::loadSettingsText("[]"));
    EXPECT_TRUE(Sandbox::loadSettings());  // the shipped adsandbox.json
    EXPECT_GT(Sandbox::behaviour(Sandbox::UNITY).fillRate, 0.5);
}

// A tap ends an ad only once it may be closed; otherwise the ad runs out and ends with the outcome
// given to present().
TEST_F(SandboxTest, ScreenEndsFullScreenAdsByTapOrByTime) {
    struct Case {
        sb::AdKind kind;
        sb::AdOutcome headless;
        double before;  // seconds before the tap (-1: no tap)
        bool tapCloses;
        sb::AdOutcome expected;
    };
    // An interstitial refuses the tap at 1 s and accepts it at 2 s. A rewarded video accepts it at
    // 1 s, but leaving early turns Completed into Skipped. The last two rows run out untouched and
    // keep the outcome they were given.
    const Case cases[] = {
        {sb::AdKind::Interstitial, sb::AdOutcome::Completed, 1.0, false, sb::AdOutcome::Completed},
        {sb::AdKind::Interstitial, sb::AdOutcome::Completed, 2.0, true, sb::AdOutcome::Completed},
        {sb::AdKind::RewardedVideo, sb::AdOutcome::Completed, 1.0, true, sb::AdOutcome::Skipped},
        {sb::AdKind::RewardedVideo, sb::AdOutcome::Completed, -1, false, sb::AdOutcome::Completed},
        {sb::AdKind::RewardedVideo, sb::AdOutcome::Skipped, -1, false, sb::AdOutcome::Skipped},
    };
    for (const auto& k : cases) {
        std::optional<sb::AdOutcome> ended;
        SandboxScreen::Handlers h;
        // The handler refers to a local of this pass, so the ad must be over before the next case
        // begins; the ASSERT on ended below makes sure of that.
        h.ended = [&](sb::AdOutcome o) { ended = o; };
        ASSERT_TRUE(SandboxScreen::present(k.kind, "TopOn", "u", k.headless, h));
        EXPECT_FALSE(SandboxScreen::present(k.kind, "TopOn", "v", k.headless, h));  // one at a time
        if (k.before >= 0) {
            SandboxScreen::advance(k.before);
            EXPECT_EQ(SandboxScreen::closePressed(), k.tapCloses);
        }
        // A limit of 400 frames, about 6.7 s, lets any of these ads run out but keeps one that
        // never ends from hanging the test.
        for (int i = 0; i < 400 && !ended; ++i) SandboxScreen::advance(1.0 / 60.0);  // frames of 1/60 s
        ASSERT_TRUE(ended);
        EXPECT_EQ(*ended, k.expected);
        EXPECT_FALSE(SandboxScreen::fullScreenShowing());
    }
}

TEST_F(SandboxTest, RewardedCountdownShowsTheTimeLeft) {
    ASSERT_TRUE(SandboxScreen::present(sb::AdKind::RewardedVideo, "Admob", "r", sb::AdOutcome::Completed, {}));
    SandboxScreen::advance(1.5);
    ASSERT_TRUE(SandboxScreen::current());
    // A rewarded video lasts 5 s here, so 1.5 s in, 3.5 s are left. It can be closed during the
    // countdown, which is how a viewer comes to skip it.
    EXPECT_DOUBLE_EQ(SandboxScreen::current()->countdown(), 3.5);
    EXPECT_TRUE(SandboxScreen::current()->closable());
}

}  // namespace
}  // namespace adtest
