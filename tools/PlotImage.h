#pragma once
// A small RGB raster for charts: rectangles, lines, dots and upper-case text in a built-in
// 5 x 7 pixel font, saved as PNG. It draws the same bytes on every machine (no system
// fonts, no GPU), so a chart made from the same numbers is the same file.
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Rgb {
    std::uint8_t r, g, b;
};

class PlotImage {
public:
    PlotImage(int width, int height, Rgb background);
    [[nodiscard]] int width() const { return w_; }
    [[nodiscard]] int height() const { return h_; }

    void fill(int x0, int y0, int x1, int y1, Rgb c);  ///< inclusive corners, clipped
    void line(double x0, double y0, double x1, double y1, Rgb c, int thickness = 1);
    void dashedLine(double x0, double y0, double x1, double y1, Rgb c, int dash = 6);
    void dot(double x, double y, int radius, Rgb c);
    /// Text with its top-left corner at (x, y), `scale` screen pixels per font pixel; lower
    /// case is drawn as upper case. Returns the width drawn.
    int text(int x, int y, const std::string& s, Rgb c, int scale = 2);
    [[nodiscard]] static int textWidth(const std::string& s, int scale = 2);
    /// Text turned a quarter left (reading upwards), its bottom-left corner at (x, y).
    void textUp(int x, int y, const std::string& s, Rgb c, int scale = 2);

    /// False when the file cannot be written.
    bool savePng(const std::string& path) const;
    [[nodiscard]] std::vector<std::uint8_t> png() const;

private:
    void set(int x, int y, Rgb c);
    int w_, h_;
    std::vector<std::uint8_t> rgb_;
};

}  // namespace tools
