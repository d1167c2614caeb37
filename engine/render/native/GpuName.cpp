// The GL context's own renderer string.
#include "engine/render/GpuName.h"
#include "engine/render/GlUtil.h"

namespace eng {

std::string render_detail::gpuName() {
    const GLubyte* s = glGetString(GL_RENDERER);
    return s ? reinterpret_cast<const char*>(s) : "unknown";
}

}  // namespace eng
