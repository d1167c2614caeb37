// WebGL's renderer string is masked; the debug-info extension, where the browser offers it,
// names the GPU (Chromium does: "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device ...))").
#include "engine/render/GpuName.h"
#include <emscripten.h>
#include <cstdint>
#include <cstdlib>

namespace eng {

std::string render_detail::gpuName() {
    // A pointer fits an int in wasm32.
    char* name = reinterpret_cast<char*>(static_cast<std::intptr_t>(EM_ASM_INT({
        var gl = GLctx;
        var info = gl ? gl.getExtension('WEBGL_debug_renderer_info') : null;
        var text = gl ? String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)) : 'unknown';
        var size = lengthBytesUTF8(text) + 1;
        var out = _malloc(size);
        stringToUTF8(text, out, size);
        return out;
    })));
    std::string result = name ? name : "unknown";
    std::free(name);
    return result;
}

}  // namespace eng
