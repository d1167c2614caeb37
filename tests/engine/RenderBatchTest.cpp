// Opaque meshes that share a texture are drawn together: a batched frame has the pixels of
// one drawn a draw per object, with each object's own place, turn, colour and highlight, in
// fewer draws; and a mesh that changes, comes or goes between frames is drawn as it is now.
// Runs on a real GL ES 3 context through SDL's offscreen driver.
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

// A unit cube, a face's four corners with the face's normal.
eng::MeshRef cube() {
    auto m = std::make_shared<eng::Mesh>();
    const eng::Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            const eng::Vec3 n = axes[a] * s, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3] * s;
            const auto base = unsigned(m->positions.size());
            for (auto [du, dv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
                m->positions.push_back((n + u * float(du) + v * float(dv)) * 0.5f);
                m->normals.push_back(n);
                m->uvs.push_back({du * 0.5f + 0.5f, dv * 0.5f + 0.5f});
            }
            m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    m->version = 1;
    return m;
}

eng::TextureRef checker() {
    auto t = std::make_shared<eng::Texture>();
    t->width = t->height = 4;
    for (int i = 0; i < 16; ++i) {
        const bool dark = ((i % 4) + (i / 4)) % 2 != 0;
        t->rgba.insert(t->rgba.end(), {static_cast<unsigned char>(dark ? 60 : 230), 200, 120, 255});
    }
    t->version = 1;
    return t;
}

struct Drawn {
    std::vector<unsigned char> rgba;
    int drawCalls = 0;
};

Drawn draw(eng::Renderer& r, const eng::Scene& scene) {
    r.invalidate();
    Drawn d;
    EXPECT_TRUE(r.render(&scene, 320, 320));
    d.drawCalls = r.stats().drawCalls;
    int w = 0, h = 0;
    EXPECT_TRUE(r.readPixels(d.rgba, w, h));
    return d;
}

TEST(RenderBatchTest, ABatchedFrameEqualsOneDrawnObjectByObject) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::Engine engine;
    eng::WindowOptions wo;
    wo.offscreen = true;
    auto window = eng::Window::open(wo);
    ASSERT_TRUE(window) << "no window through SDL's offscreen driver";
    eng::RenderSettings one, batched;
    one.msaaSamples = batched.msaaSamples = 0;
    one.batchDraws = false;
    auto byObject = eng::Renderer::create(one);
    auto together = eng::Renderer::create(batched);
    ASSERT_TRUE(byObject && together) << "no GL ES 3 renderer";

    eng::Scene& scene = engine.scenes().createEmptyScene("S");
    auto& camObj = scene.createObject("Camera");
    scene.setMainCamera(&camObj.addComponent<eng::Camera>());
    // 36 cubes, more than a draw holds: the textured ones of two meshes, the plain ones of one.
    const eng::MeshRef shapes[2] = {cube(), cube()};
    const eng::TextureRef tex = checker();
    std::vector<eng::MeshRenderer*> cubes;
    for (int i = 0; i < 36; ++i) {
        auto& obj = scene.createObject("Cube");
        obj.transform().setPosition({float(i % 6) * 1.1f - 2.75f, float(i / 6) * 1.1f - 2.75f, 9});
        obj.transform().setRotation(eng::Quat::euler(float(i) * 11, float(i) * 23, 0));
        obj.transform().setLocalScale(eng::Vec3{1, 1, 1} * (0.6f + float(i % 5) * 0.08f));
        auto& r = obj.addComponent<eng::MeshRenderer>();
        r.mesh = shapes[i % 3 == 0 ? 1 : 0];
        if (i % 4 != 3) r.material.mainTexture = tex;
        r.material.color = {0.4f + float(i % 3) * 0.3f, 0.3f + float(i % 7) * 0.1f, 1.0f - float(i % 5) * 0.2f, 1};
        r.material.specular = float(i % 4) * 0.3f;
        r.material.shininess = 4.0f + float(i % 6) * 12;
        cubes.push_back(&r);
    }

    auto expectSame = [&](const char* when) -> std::pair<int, int> {
        SCOPED_TRACE(when);
        const Drawn a = draw(*byObject, scene), b = draw(*together, scene);
        EXPECT_EQ(a.rgba.size(), b.rgba.size());
        if (a.rgba.size() != b.rgba.size()) return {};
        int differ = 0, lit = 0;
        for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
            differ += (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]);
            lit += a.rgba[i] > 200 && a.rgba[i + 1] > 200 && a.rgba[i + 2] > 200;  // highlights
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(lit, 20) << "highlights on the shiny cubes";
        return {a.drawCalls, b.drawCalls};
    };
    const auto [each, fewer] = expectSame("as set up");
    // 27 textured cubes in two draws (24 and 3), 9 plain ones in one: 33 draws fewer.
    EXPECT_EQ(each - fewer, 33);

    cubes[5]->gameObject().transform().setPosition({0, 0, 8});
    cubes[7]->material.color = {1, 0, 0, 1};
    expectSame("a cube moved, another turned red");
    auto bigger = cube();
    for (eng::Vec3& p : bigger->positions) p = p * 1.6f;
    cubes[2]->mesh = bigger;
    shapes[1]->positions[0] = {0.9f, 0.9f, 0.9f};
    ++shapes[1]->version;
    expectSame("a cube's mesh replaced, a shared mesh changed");
    cubes[4]->gameObject().setActive(false);
    cubes[9]->material.mainTexture = nullptr;
    expectSame("a cube hidden, another no longer textured");
}

}  // namespace
