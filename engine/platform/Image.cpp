// PNG files through SDL_image.
#include "engine/platform/Image.h"
#include <SDL.h>
#include <SDL_image.h>
#include "engine/core/Log.h"

namespace eng {

bool savePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height) {
    // Widened to size_t before multiplying, so large dimensions do not overflow int. A longer
    // buffer is accepted: 2 by 2 pixels need 16 bytes, and any beyond those are ignored.
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        Log::error("Screenshot: no pixels to save");
        return false;
    }
    // The surface borrows the pixels without copying them, so rgba must stay unchanged until
    // SDL_FreeSurface.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::error(std::string("Screenshot: ") + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::error("Screenshot: could not write " + path + ": " + IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace eng
