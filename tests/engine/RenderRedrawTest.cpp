// An unchanged screen is not drawn again: the renderer skips a frame that would show what
// the last one drawn shows, and draws as soon as anything it shows changes. Runs on a real
// GL ES 3 context through SDL's offscreen driver.
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Widgets.h"

namespace {

// Checks by the return value of render() when a frame is drawn (true) or skipped (false), and
// which sample count a renderer settles on. The first test draws a scene with a mesh, a text, an
// image and a button, then applies changes one by one and expects one draw for each. The second
// creates a renderer for each sample setting and compares samples() with that setting or, for the
// automatic one, with the choice that suits the GPU's name.
eng::MeshRef quad() {
    auto m = std::make_shared<eng::Mesh>();
    m->positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    m->normals.assign(4, {0, 0, -1});
    m->indices = {0, 1, 2, 0, 2, 3};
    m->version = 1;
    return m;
}

TEST(RenderRedrawTest, OnlyAChangedFrameIsDrawn) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::Engine engine;
    eng::WindowOptions wo;
    wo.offscreen = true;
    auto window = eng::Window::open(wo);
    ASSERT_TRUE(window) << "no window through SDL's offscreen driver";
    auto renderer = eng::Renderer::create();
    ASSERT_TRUE(renderer) << "no GL ES 3 renderer";

    eng::Scene& scene = engine.scenes().createEmptyScene("S");
    auto& camObj = scene.createObject("Camera");
    auto& cam = camObj.addComponent<eng::Camera>();
    scene.setMainCamera(&cam);
    auto& board = scene.createObject("Board");
    board.transform().setPosition({0, 0, 10});
    auto& mesh = board.addComponent<eng::MeshRenderer>();
    mesh.mesh = quad();
    auto& canvas = scene.createObject("Canvas");
    canvas.addComponent<eng::Canvas>();
    auto& label = scene.createObject("Label", &canvas);
    auto& text = label.addComponent<eng::TextWidget>();
    text.text = "12";
    auto& knob = scene.createObject("Knob", &canvas);
    knob.addComponent<eng::ImageWidget>();
    auto& button = knob.addComponent<eng::Button>();

    int width = 270, height = 480;
    // Width and height are captured by reference, so a later change to them reaches the next
    // render() call.
    auto frame = [&] { return renderer->render(&scene, width, height); };
    // The first frame has no earlier one to match, so it must be drawn; the second call then sees
    // the same state.
    ASSERT_TRUE(frame());
    EXPECT_FALSE(frame()) << "nothing changed";

    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The changes pile up in one scene, so their order counts: each must alter something still
    // shown. The material's colour changes before the mesh is switched off, and the button is held
    // before its object is hidden.
    const Case cases[] = {
        {"an object moves",
         [&] {
             board.transform().setPosition({0.5f, 0, 10});
         }},
        {"the camera turns", [&] { camObj.transform().setRotation(eng::Quat::euler(0, 3, 0)); }},
        {"the sky's colour",
         [&] {
             cam.background = {0.2f, 0.3f, 0.4f, 1};
         }},
        {"a material's colour",
         [&] {
             mesh.material.color = {1, 0, 0, 1};
         }},
        {"a mesh is switched off", [&] { mesh.setEnabled(false); }},
        {"a text", [&] { text.text = "13"; }},
        {"a button is held", [&] { button.pressed = true; }},
        {"a widget is hidden", [&] { knob.setActive(false); }},
        {"the frame's size", [&] { width = 300; }},
        {"the window lost its contents", [&] { renderer->invalidate(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        // The first call must notice the change. The second must skip, which shows that the new
        // state was remembered and does not force a draw every frame.
        EXPECT_TRUE(frame());
        EXPECT_FALSE(frame());
    }
    // A skipped frame leaves the last drawn one to read back.
    std::vector<unsigned char> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(px, w, h));
    // 300 is the width set by the case for the frame's size. The last render() call was skipped,
    // so these pixels come from the draw before it.
    EXPECT_EQ(w, 300);
}

TEST(RenderRedrawTest, MultisamplingIsASettingChosenByCostUnlessGiven) {
    EXPECT_TRUE(eng::Renderer::isSoftware("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(eng::Renderer::isSoftware("softpipe"));
    EXPECT_TRUE(eng::Renderer::isSoftware(
        "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)"));
    EXPECT_FALSE(eng::Renderer::isSoftware("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::WindowOptions wo;
    wo.offscreen = true;
    auto window = eng::Window::open(wo);
    ASSERT_TRUE(window) << "no window through SDL's offscreen driver";
    for (int asked : {eng::RenderSettings::kAutoSamples, 0, 2}) {
        SCOPED_TRACE(asked);
        eng::RenderSettings rs;
        rs.msaaSamples = asked;
        auto renderer = eng::Renderer::create(rs);
        ASSERT_TRUE(renderer);
        const int chosen = eng::Renderer::isSoftware(renderer->gpuName()) ? 0 : 4;
        EXPECT_EQ(renderer->samples(), asked == eng::RenderSettings::kAutoSamples ? chosen : asked);
    }
}

}  // namespace
