// Timed sequences and tasks on the frame loop.
#include <gtest/gtest.h>
#include "engine/core/Engine.h"
#include "engine/core/Sequence.h"
#include "engine/core/Task.h"

using namespace eng;

namespace {

// Checks that suspended coroutines are resumed by the engine's frame loop, both sequences tied to
// a component and tasks started on their own. The fixture runs one frame first so that the owner
// has started, which makes the frame numbers in the tests count on from 1. Owner records the frame
// number each time one of its waits ends.
constexpr float kDt = 1.0f / 60.0f;

struct Owner : ComponentOf<Owner> {
    std::vector<std::uint64_t> resumedAt;
    Sequence waitTwice(double s) {
        co_await waitSeconds(s);
        resumedAt.push_back(Time::frameCount());
        co_await waitSeconds(s);
        resumedAt.push_back(Time::frameCount());
    }
};

struct SequenceTest : ::testing::Test {
    Engine engine;
    Owner* owner = nullptr;
    void SetUp() override {
        Scene& s = engine.scenes().createEmptyScene("S", 0);
        owner = &s.createObject("o").addComponent<Owner>();
        engine.frame(kDt);  // frame 1: Start
    }
};

TEST_F(SequenceTest, TwoSecondsAtSixtyFpsResumesInTheFrameTheyElapse) {
    owner->startSequence(owner->waitTwice(2.0));  // started during frame 1
    engine.run(119, kDt);                         // frames 2..120
    EXPECT_TRUE(owner->resumedAt.empty());
    engine.frame(kDt);  // frame 121: 2 s after frame 1
    ASSERT_EQ(owner->resumedAt.size(), 1u);
    EXPECT_EQ(owner->resumedAt[0], 121u);
    engine.run(120, kDt);
    ASSERT_EQ(owner->resumedAt.size(), 2u);
    // The second wait counts from the frame that ended the first: 121 + 120 = 241.
    EXPECT_EQ(owner->resumedAt[1], 241u);
}

TEST_F(SequenceTest, StoppedSequenceNeverResumes) {
    owner->startSequence(owner->waitTwice(0.5));
    engine.run(10, kDt);
    // Frame 10 of the 30 that half a second takes, so even the first wait is still pending.
    owner->stopAllSequences();
    engine.run(200, kDt);
    EXPECT_TRUE(owner->resumedAt.empty());
}

TEST_F(SequenceTest, SequenceEndsWithItsOwner) {
    owner->startSequence(owner->waitTwice(0.5));
    Weak<Owner> w = owner->weakSelf();
    owner->scene()->destroy(owner->gameObject());
    engine.run(100, kDt);
    EXPECT_FALSE(w);  // destroyed with a pending wait, nothing resumed into freed memory
}

Task<int> inner(int* steps) {
    ++*steps;
    int frames = 0;
    // The reference to frames stays valid while suspended, because the local lives in the
    // coroutine's own frame. The condition holds on its third check.
    co_await Until{[&frames] { return ++frames >= 3; }};
    ++*steps;
    co_return 7;
}

Task<> outer(int* steps, int* result) {
    *result = co_await inner(steps);
    ++*steps;
}

TEST_F(SequenceTest, TasksAreResumedByTheFrameLoopAndAwaitEachOther) {
    int steps = 0, result = 0;
    Tasks::start(outer(&steps, &result));
    EXPECT_EQ(steps, 1);  // ran up to its first suspension
    engine.run(10, kDt);
    // One step before the wait in inner, one after it, and one in outer once inner has returned 7.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(Tasks::pending(), 0u);
}

}  // namespace
