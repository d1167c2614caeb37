// The frame's and the 3D scene's pixel ratios: capped on a phone's screen, stepped down
// while frames run long, up again after a spell of quick ones, and never changed by
// pauses or by frames that are merely uneven.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "app/FrameResolution.h"

namespace {

using app::FrameResolution;

// Feeds `seconds` of frames each `frame` long; returns how many changes they made.
int run(FrameResolution& r, float frame, float seconds) {
    int changes = 0;
    for (float t = 0; t < seconds; t += frame) changes += r.frameTook(frame) ? 1 : 0;
    return changes;
}

TEST(FrameResolutionTest, APhoneStartsCappedAndATallDesktopWindowIsNotCapped) {
    struct Case {
        const char* name;
        float display;
        float frame;  // pixels per point of the frame
        float sceneScaleAtFrame;
    } cases[] = {
        {"a phone at ratio 3", 3, 2.0f, 0.75f},
        {"ratio 2", 2, 2.0f, 0.75f},
        {"a desktop at ratio 1", 1, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameResolution r(c.display);
        EXPECT_EQ(r.step(), 0);
        EXPECT_FLOAT_EQ(r.framePixelRatio(), c.frame);
        EXPECT_FLOAT_EQ(r.sceneScale(c.frame), c.sceneScaleAtFrame);
        // A desktop window that keeps its own drawable (ratio 3 anyway) still gets the scene cap.
        EXPECT_LE(r.sceneScale(3) * 3, 1.5f + 1e-6f);
    }
}

// `n` frames each `frame` seconds long; returns how many changes they made.
int frames(FrameResolution& r, float frame, int n) {
    int changes = 0;
    for (int i = 0; i < n; ++i) changes += r.frameTook(frame) ? 1 : 0;
    return changes;
}

TEST(FrameResolutionTest, LongFramesStepDownQuickOnesStepBackUpAndPausesCountForNothing) {
    FrameResolution r(3);
    EXPECT_EQ(run(r, 1.0f / 60, 10), 0) << "60 frames a second: as sharp as it starts";
    EXPECT_EQ(frames(r, 1.5f, 30), 0) << "pauses, a hidden page";
    EXPECT_EQ(r.step(), 0);

    // 30 frames a second: down within a window of frames, in proportion (about half the
    // scene's pixels).
    int fed = 0;
    while (!r.frameTook(1.0f / 30) && fed < 100) ++fed;
    EXPECT_LT(fed, FrameResolution::kLowerWindow);
    const int down = r.step();
    EXPECT_GT(down, 1) << "a frame twice too long drops more than one row";
    const float scene = r.sceneScale(r.framePixelRatio()) * r.framePixelRatio();
    EXPECT_LE(scene * scene, 1.5f * 1.5f * 0.55f);
    // Uneven frames around 60 a second (a long one among quick ones) keep it where it is.
    for (int i = 0; i < 600; ++i) EXPECT_FALSE(r.frameTook(i % 5 == 0 ? 0.05f : 1.0f / 60));
    EXPECT_EQ(r.step(), down);
    // After kRaiseAfter seconds of quick frames, one row up.
    EXPECT_EQ(run(r, 1.0f / 60, FrameResolution::kRaiseAfter + 0.5f), 1);
    EXPECT_EQ(r.step(), down - 1);
}

TEST(FrameResolutionTest, RefreshesMissedNowAndThenStepOneRowDownStallsDoNot) {
    struct Case {
        const char* name;
        int every;   // a run of long frames in this many
        int run;     // long frames in a row
        float late;  // each one's length, seconds
        bool lowers;
    } cases[] = {
        {"a missed refresh in 15 frames (56 a second)", 15, 1, 1.0f / 30, true},
        {"two in a row in 15 frames", 15, 2, 1.0f / 30, true},
        {"a missed refresh in 40 frames", 40, 1, 1.0f / 30, false},
        {"a stall in 15 frames (the collector, storage)", 15, 1, 0.05f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameResolution r(3);
        int changes = 0;
        for (int i = 0; i < 600 && changes == 0; ++i)
            changes += r.frameTook(i % c.every >= c.every - c.run ? c.late : 1.0f / 60) ? 1 : 0;
        EXPECT_EQ(changes, c.lowers ? 1 : 0);
        EXPECT_EQ(r.step(), c.lowers ? 1 : 0) << "one row, not in proportion";
    }
}

TEST(FrameResolutionTest, AStepUpThatRunsLongIsTriedAgainLaterEachTime) {
    FrameResolution r(3);
    run(r, 1.0f / 20, 10);  // down to the cheapest row
    const int floor = r.step();
    ASSERT_EQ(floor, int(FrameResolution::steps().size()) - 1);
    // Each try up is undone at once: the wait before the next try doubles.
    float wait = FrameResolution::kRaiseAfter;
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(run(r, 1.0f / 60, wait - 0.5f), 0) << "not yet";
        EXPECT_EQ(run(r, 1.0f / 60, 1.0f), 1) << "tried";
        EXPECT_EQ(r.step(), floor - 1);
        EXPECT_EQ(frames(r, 1.0f / 30, FrameResolution::kLowerWindow), 1) << "too slow: back down";
        EXPECT_EQ(r.step(), floor);
        wait *= 2;
    }
}

TEST(FrameResolutionTest, TheLastRowDrawsTheFrameBelowAPixelAPointAndTheSceneUnstretched) {
    for (float display : {1.0f, 3.0f}) {
        SCOPED_TRACE(display);
        FrameResolution r(display);
        run(r, 1.0f / 20, 10);
        ASSERT_EQ(r.step(), int(FrameResolution::steps().size()) - 1);
        EXPECT_LT(r.framePixelRatio(), 1.0f);
        EXPECT_FLOAT_EQ(r.sceneScale(r.framePixelRatio()), 1.0f);
        // A window that keeps its own drawable (a desktop's) draws fewer of the scene's
        // pixels than the row before instead: the frame's share of them too.
        const float previous = FrameResolution::steps()[FrameResolution::steps().size() - 2].scenePixelRatio;
        EXPECT_LT(r.sceneScale(1.0f), previous);
        EXPECT_FLOAT_EQ(r.sceneScale(1.0f), r.framePixelRatio() * r.framePixelRatio());
    }
}

TEST(FrameResolutionTest, AtOnePixelAPointTheRowsThatStretchTheSceneArePassedOver) {
    // Stretching costs a pass over the frame: there it is dearer than the sharper row.
    FrameResolution r(1);
    for (int i = 1; i < int(FrameResolution::steps().size()); ++i) {
        const auto& s = FrameResolution::steps()[std::size_t(i)];
        if (s.scenePixelRatio < std::min(1.0f, s.framePixelRatio)) {
            EXPECT_GT(r.cost(i), r.cost(0)) << i;
        }
    }
    std::vector<int> visited{r.step()};
    for (int i = 0; i < 6000 && r.step() + 1 < int(FrameResolution::steps().size()); ++i)
        if (r.frameTook(i % 15 == 14 ? 1.0f / 30 : 1.0f / 60)) visited.push_back(r.step());
    ASSERT_GT(visited.size(), 2u);
    for (int step : visited) {
        SCOPED_TRACE(step);
        const auto& s = FrameResolution::steps()[std::size_t(step)];
        EXPECT_GE(s.scenePixelRatio, std::min(1.0f, s.framePixelRatio)) << "the scene is not stretched";
    }
    // On a phone the stretched rows stay: the frame keeps its sharp text over a cheaper scene.
    FrameResolution phone(3);
    bool lowered = false;
    for (int i = 0; i < 100 && !lowered; ++i) lowered = phone.frameTook(1.0f / 40);
    ASSERT_TRUE(lowered);
    EXPECT_LT(phone.sceneScale(phone.framePixelRatio()), 1.0f);
}

TEST(FrameResolutionTest, RowsThatChangeNothingOnThisDisplayArePassedOver) {
    // At ratio 1 the first rows all draw frame and scene at one pixel a point.
    FrameResolution r(1);
    run(r, 1.0f / 45, 1);
    ASSERT_GT(r.step(), 0);
    EXPECT_LT(r.sceneScale(1), 1.0f) << "the first step down makes the scene smaller";
    // Quick frames climb back to full resolution, and then stay there.
    run(r, 1.0f / 60, 120);
    EXPECT_FLOAT_EQ(r.sceneScale(1), 1.0f);
    EXPECT_FLOAT_EQ(r.framePixelRatio(), 1.0f);
    const int top = r.step();
    EXPECT_EQ(run(r, 1.0f / 60, 60), 0);
    EXPECT_EQ(r.step(), top);
}

}  // namespace
