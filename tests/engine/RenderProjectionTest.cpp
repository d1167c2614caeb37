// The renderer draws through the camera's own matrices: the pixels of an object land where
// Camera::worldToScreenPoint puts its centre, for perspective and orthographic cameras,
// turned or not, on portrait and landscape frames. Runs on a real GL ES 3 context through
// SDL's offscreen driver; without one the test fails.
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <vector>
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace {

// Draws a magenta cube with the real renderer and compares the average position of its pixels with
// the point the camera computes for its centre. For each case the test sets the screen size,
// builds a new scene with a camera and a marker, renders it, reads the pixels back and averages
// the matching ones. The size given to the engine and to render() must agree, or the two results
// would be for different frames. One window and one renderer serve all the cases.
eng::MeshRef cube(float half) {
    auto m = std::make_shared<eng::Mesh>();
    const eng::Vec3 n[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    for (const eng::Vec3& f : n) {
        // The helper axis must not be parallel to the normal, or the cross product would be zero;
        // so the two y faces use x and the others use y.
        eng::Vec3 u = std::abs(f.y) > 0.5f ? eng::Vec3{1, 0, 0} : eng::Vec3{0, 1, 0};
        eng::Vec3 v = eng::cross(f, u);
        auto base = unsigned(m->positions.size());
        // The corners go round the face, so 0 1 2 and 0 2 3 split it into two triangles. Faces
        // share no vertices because each needs its own normal, which makes 24 vertices and 36
        // indices.
        for (auto [a, b] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
            m->positions.push_back((f + u * float(a) + v * float(b)) * half);
            m->normals.push_back(f);
        }
        for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
    }
    m->version = 1;
    return m;
}

struct Case {
    const char* name;
    int width, height;
    bool ortho;
    eng::Vec3 cameraEuler;
    eng::Vec3 object;
};

TEST(RenderProjectionTest, PixelsLandWhereTheCameraProjects) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const Case cases[] = {
        {"perspective portrait", 540, 960, false, {0, 0, 0}, {1.5f, -2.0f, 10}},
        {"perspective turned", 540, 960, false, {8, -12, 0}, {-1.0f, 2.5f, 12}},
        {"perspective landscape", 960, 540, false, {0, 0, 0}, {-4.0f, 1.0f, 9}},
        {"orthographic portrait", 540, 960, true, {0, 0, 0}, {2.0f, 3.0f, 12}},
        {"perspective tall phone", 390, 844, false, {0, 0, 0}, {1.2f, 3.5f, 10}},
        {"orthographic tall phone", 432, 960, true, {0, 0, 0}, {-2.5f, -5.8f, 12}},  // below the 9:16 field
    };
    eng::Engine engine;
    eng::WindowOptions wo;
    wo.offscreen = true;
    auto window = eng::Window::open(wo);
    ASSERT_TRUE(window) << "no window through SDL's offscreen driver";
    auto renderer = eng::Renderer::create();
    ASSERT_TRUE(renderer) << "no GL ES 3 renderer";
    for (const Case& c : cases) {
        engine.setScreenSize(c.width, c.height);
        eng::Scene& scene = engine.scenes().createEmptyScene(c.name);
        auto& camObj = scene.createObject("Camera");
        camObj.transform().setRotation(eng::Quat::euler(c.cameraEuler));
        auto& cam = camObj.addComponent<eng::Camera>();
        cam.orthographic = c.ortho;
        scene.setMainCamera(&cam);
        auto& obj = scene.createObject("Marker");
        eng::Vec3 world = camObj.transform().position() + camObj.transform().rotation() * c.object;
        obj.transform().setPosition(world);
        auto& r = obj.addComponent<eng::MeshRenderer>();
        r.mesh = cube(0.25f);
        r.material.color = {1, 0, 1, 1};  // magenta: in no sky
        r.material.unlit = true;
        renderer->render(&scene, c.width, c.height);

        std::vector<unsigned char> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(px, w, h));
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        double sx = 0, sy = 0;
        int n = 0;
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &px[(std::size_t(row) * std::size_t(w) + std::size_t(x)) * 4];
                if (p[0] > 200 && p[1] < 60 && p[2] > 200) {
                    sx += x + 0.5;
                    sy += (h - row) - 0.5;  // screen y from the bottom edge
                    ++n;
                }
            }
        ASSERT_GT(n, 20) << c.name << ": the marker is not on screen";
        eng::Vec3 expected = cam.worldToScreenPoint(world);
        EXPECT_NEAR(sx / n, expected.x, 1.5) << c.name;
        EXPECT_NEAR(sy / n, expected.y, 1.5) << c.name;
    }
}

}  // namespace
