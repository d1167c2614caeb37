// The page's age: the browser's clock runs from the page's start, the loading of the
// program's code included.
#include <emscripten.h>
#include "engine/platform/Platform.h"

namespace eng {

double Device::msSinceProcessStart() {
    return emscripten_get_now();
}

double Device::threadCpuMs() {
    return emscripten_get_now();
}

}  // namespace eng
