#pragma once
// Reading rendered frames in tests: pixels by screen position (origin bottom-left, like
// the pointer and the camera), region averages and colour counts.
#include <algorithm>
#include <set>
#include <vector>

namespace test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  ///< rows top to bottom

    /// The pixel at screen (x, y), y counted from the bottom edge.
    Rgb at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        int row = std::clamp(height - 1 - y, 0, height - 1);
        const unsigned char* p = &rgba[(std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    /// Number of distinct colours (quantized to 5 bits a channel) in a screen rect.
    int distinctColours(int x0, int y0, int w, int h) const {
        std::set<int> seen;
        for (int y = y0; y < y0 + h; y += 2)
            for (int x = x0; x < x0 + w; x += 2) {
                Rgb c = at(x, y);
                seen.insert((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
            }
        return int(seen.size());
    }
    /// Pixels in a screen rect for which `pred(rgb)` holds.
    template <class P>
    int count(int x0, int y0, int w, int h, P pred) const {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                if (pred(at(x, y))) ++n;
        return n;
    }
};

}  // namespace test
