// The browser's opener: a new tab with no way back to this page.
#include <emscripten.h>
#include "engine/platform/PlatformBackend.h"

namespace eng {

bool platform_detail::openAddress(const std::string& url) {
    // The address is already checked to be http, https or mailto.
    // With noopener the browser hands back no window to look at: a blocked pop-up cannot
    // be told from an opened one, so the hand-over counts as opened.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
}

}  // namespace eng
