// floor: the least program that does what the game's start does, so that the game's start,
// memory and exit can be set beside it: an SDL2 window of the game's size with an OpenGL
// ES 3.0 context asked for as the game asks (EGL, the same attributes), cleared and swapped,
// and with --mixer the audio opened as the game opens it (44.1 kHz stereo, the dummy driver
// when there is no sound device). Nothing else: no assets, no fonts, no physics.
//
//   floor [--mixer] [--frames N] [--window WxH]
//
// Prints start_to_first_frame_ms (from the process's start to the first swap's return, as
// `timberline --print-timing` counts it), then clears and swaps N frames (default 1) and
// exits; with --frames 0 it runs until SIGTERM or a window close, so the time from the
// signal to the process's end can be measured. Peak memory: /usr/bin/time -f %M.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/platform/Platform.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

bool openMixer() {
    auto tryOpen = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    if (tryOpen()) return true;
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    return tryOpen();
}

}  // namespace

int main(int argc, char** argv) {
    bool mixer = false;
    long frames = 1;
    int w = 540, h = 960;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mixer") == 0) {
            mixer = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atol(argv[++i]);
        } else if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc &&
                   std::sscanf(argv[++i], "%dx%d", &w, &h) == 2) {
        } else {
            std::fprintf(stderr, "usage: floor [--mixer] [--frames N] [--window WxH]\n");
            return 2;
        }
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    if (mixer && !openMixer()) std::fprintf(stderr, "floor: no audio, not even the dummy driver\n");
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    std::printf("start_to_first_frame_ms %.1f\n", eng::Device::msSinceProcessStart());
    std::fflush(stdout);
    for (long f = 1; (frames <= 0 || f < frames) && !g_stop; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) g_stop = 1;
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (frames <= 0) SDL_Delay(16);
    }
    if (mixer) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
