#pragma once
// Inside the renderer only: the name of the GPU the context draws with, from the platform's
// backend (engine/render/<platform>/GpuName.cpp). A browser masks GL_RENDERER ("WebKit
// WebGL"); the renderer needs the real one to tell a software renderer from a GPU.
#include <string>

namespace eng::render_detail {

/// "llvmpipe (LLVM 15.0.6, 256 bits)", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader ...))", ...
std::string gpuName();

}  // namespace eng::render_detail
