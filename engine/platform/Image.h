#pragma once
// Image files: screenshots written as PNG.
#include <string>
#include <vector>

namespace eng {

/// Writes RGBA8 pixels (rows top to bottom) to a PNG file; false (error logged) on failure.
[[nodiscard]] bool savePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height);

}  // namespace eng
