// PNG files through SDL_image, encoded in memory and written with every write checked
// (SDL_image does not look at the result of closing its file: a full disk left 0 bytes).
#include "engine/platform/Image.h"
#include <SDL.h>
#include <SDL_image.h>
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace eng {

namespace {

std::string& bufferOf(SDL_RWops* rw) {
    return *static_cast<std::string*>(rw->hidden.unknown.data1);
}

size_t appendToBuffer(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    bufferOf(rw).append(static_cast<const char*>(data), size * count);
    return count;
}

Sint64 bufferSize(SDL_RWops* rw) {
    return static_cast<Sint64>(bufferOf(rw).size());
}

Sint64 seekAtEnd(SDL_RWops* rw, Sint64 offset, int whence) {
    // The encoder only ever asks where it is; it never moves back.
    return offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END) ? bufferSize(rw) : -1;
}

}  // namespace

bool savePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        Log::error("Screenshot: no pixels to save");
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::error(std::string("Screenshot: ") + SDL_GetError());
        return false;
    }
    std::string png;
    SDL_RWops* rw = SDL_AllocRW();
    bool ok = rw != nullptr;
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = &png;
        rw->size = bufferSize;
        rw->seek = seekAtEnd;
        rw->write = appendToBuffer;
        rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw->close = [](SDL_RWops*) { return 0; };
        ok = IMG_SavePNG_RW(s, rw, 0) == 0;
        SDL_FreeRW(rw);
    }
    SDL_FreeSurface(s);
    if (!ok) {
        Log::error("Screenshot: could not encode " + path + ": " + IMG_GetError());
        return false;
    }
    std::string error;
    if (!Paths::writeFile(path, png, &error)) {
        Log::error("Screenshot: could not write " + path + ": " + error);
        return false;
    }
    return true;
}

}  // namespace eng
