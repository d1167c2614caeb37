// A leak of ours next to the GL driver and fontconfig: the AddressSanitizer build must
// report the two blocks lost here (one from realloc, one from calloc, the allocators the
// driver's own blocks come from) and nothing of the libraries. Run by ctest, which reads
// the report.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/core/Engine.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"

namespace {

// Out of line and kept in a volatile slot until the end, so the blocks are ours, named,
// and unreachable only once main returns.
void* volatile canaryRealloc = nullptr;
void* volatile canaryCalloc = nullptr;

[[gnu::noinline]] void leakCanaryBlocks() {
    canaryRealloc = std::realloc(nullptr, 4000);
    canaryCalloc = std::calloc(1, 3000);
    std::memset(canaryRealloc, 1, 4000);
}

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    eng::Engine engine;
    eng::WindowOptions wo;
    wo.offscreen = true;
    auto window = eng::Window::open(wo);
    auto renderer = window ? eng::Renderer::create() : nullptr;
    auto font = eng::Font::open();
    if (!window || !renderer || !font) {
        std::fprintf(stderr, "leak canary: no GL ES 3 context or no font\n");
        return 2;
    }
    auto text = font->render("Timberline 木", 32, {1, 1, 1, 1}, 2, {0, 0, 0, 1});
    renderer->render(nullptr, window->drawableWidth(), window->drawableHeight());
    window->swapBuffers();
    renderer.reset();
    window.reset();
    leakCanaryBlocks();
    canaryRealloc = nullptr;
    canaryCalloc = nullptr;
    std::printf("leak canary: %d x %d text drawn, blocks dropped\n", text.width, text.height);
    return 0;
}
