// The browser's opener: a new tab with no way back to this page.
#include <emscripten.h>
#include "engine/platform/PlatformBackend.h"

namespace eng {

bool platform_detail::openAddress(const std::string& url) {
    // The address is already checked to be http, https or mailto.
    return EM_ASM_INT({ return window.open(UTF8ToString($0), '_blank', 'noopener') !== undefined ? 1 : 0; },
                      url.c_str()) != 0;
}

}  // namespace eng
