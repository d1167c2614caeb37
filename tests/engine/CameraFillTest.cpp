// A screen taller than the 9:16 layout keeps the layout's width and shows more above and
// below: what stands in the portrait field, and where a tap in it lands, are the same at
// every shape from 9:16 to 9:21, and nothing at the field's sides is cut off.
#include <gtest/gtest.h>
#include <cmath>
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace {

struct Shape {
    const char* name;
    int width, height;
};
const Shape kShapes[] = {
    {"the layout, 540x960", 540, 960}, {"9:16 small, 360x640", 360, 640}, {"a 390x844 phone", 390, 844},
    {"9:20, 432x960", 432, 960},       {"1080x2400", 1080, 2400},         {"9:21, 540x1260", 540, 1260},
};

// Screen point of a world point, as a fraction of the reference field centred on the screen
// (the field is the screen's width and 16/9 of it tall).
eng::Vec2 inField(const eng::Camera& cam, eng::Vec3 world, const Shape& s) {
    eng::Vec3 p = cam.worldToScreenPoint(world);
    const float fieldH = float(s.width) * 960.0f / 540.0f;
    return {p.x / float(s.width), (p.y - (float(s.height) - fieldH) * 0.5f) / fieldH};
}

TEST(CameraFillTest, TheFieldKeepsItsWidthAndTapsTheirWorldPointOnTallerScreens) {
    for (bool ortho : {true, false}) {
        eng::Engine engine;
        eng::Scene& scene = engine.scenes().createEmptyScene("s");
        auto& cam = scene.createObject("Camera").addComponent<eng::Camera>();
        cam.orthographic = ortho;
        cam.orthographicSize = 6;
        const eng::Vec3 probes[] = {{3.3f, 5.8f, 12}, {-3.3f, -5.8f, 12}, {0.75f, -3.9f, 9}, {0, 0, 20}};
        engine.setScreenSize(540, 960);
        eng::Vec2 atLayout[4];
        for (int i = 0; i < 4; ++i) atLayout[i] = inField(cam, probes[i], kShapes[0]);
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(std::string(s.name) + (ortho ? ", orthographic" : ", perspective"));
            engine.setScreenSize(s.width, s.height);
            for (int i = 0; i < 4; ++i) {
                eng::Vec2 f = inField(cam, probes[i], s);
                EXPECT_NEAR(f.x, atLayout[i].x, 1e-4f);
                EXPECT_NEAR(f.y, atLayout[i].y, 1e-4f);
                // A tap there finds the same world point at the probe's depth.
                eng::Vec3 screen = cam.worldToScreenPoint(probes[i]);
                eng::Vec3 back = cam.screenToWorldPoint(screen);
                EXPECT_NEAR(back.x, probes[i].x, 1e-3f);
                EXPECT_NEAR(back.y, probes[i].y, 1e-3f);
            }
            // The view reaches past the field above and below by the extra height.
            EXPECT_NEAR(cam.heightStretch(), float(s.height) / (float(s.width) * 960.0f / 540.0f), 1e-5f);
        }
    }
}

TEST(CameraFillTest, WiderScreensKeepTheHeight) {
    eng::Engine engine;
    eng::Scene& scene = engine.scenes().createEmptyScene("s");
    auto& cam = scene.createObject("Camera").addComponent<eng::Camera>();
    cam.orthographic = true;
    cam.orthographicSize = 6;
    for (auto [w, h] : {std::pair{540, 960}, {960, 960}, {1920, 1080}}) {
        engine.setScreenSize(w, h);
        EXPECT_FLOAT_EQ(cam.heightStretch(), 1.0f);
        EXPECT_NEAR(cam.worldToScreenPoint({0, 6, 10}).y, float(h), 1e-3f);
    }
    // Without a reference shape the height is kept on a tall screen too.
    cam.referenceAspect = 0;
    engine.setScreenSize(390, 844);
    EXPECT_NEAR(cam.worldToScreenPoint({0, 6, 10}).y, 844.0f, 1e-3f);
}

}  // namespace
