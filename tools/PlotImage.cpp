/*
 * Turns drawing calls into bytes of one row-by-row RGB buffer, and that buffer into a PNG. Lines
 * and letters are built from small filled rectangles, and pixels are stored through set(), which
 * drops points outside the image, so callers may draw across the edges. Later drawing overwrites
 * earlier drawing without blending, so the order of calls decides what stays visible. png() only
 * reads the buffer, so drawing can go on after it.
 */
#include "tools/PlotImage.h"
#include <zlib.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>

namespace tools {

namespace {

/// Seven rows of five pixels each, the high bit on the left.
struct Glyph {
    char c;
    // The low five bits of a byte are the pixels: text() and textUp() test column col with 0x10 >>
    // col, so column 0 is bit 4 and column 4 is bit 0.
    std::array<std::uint8_t, 7> rows;
};

// clang-format off
constexpr Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};
// clang-format on

const Glyph* glyphOf(char c) {
    // The table holds capitals only, so lower case is folded first. The cast to unsigned char is
    // needed because toupper is undefined for the negative values a plain char may hold.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kFont)
        if (g.c == c) return &g;
    // For a character the font lacks, the callers draw nothing but still move on by one letter.
    return nullptr;
}

constexpr int kAdvance = 6;  // font pixels from one letter to the next

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // PNG stores its numbers with the high byte first: a width of 1400 (0x578) goes out as 00 00
    // 05 78.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    // The length counts the data alone, while the checksum covers the four type letters and the
    // data; `start` keeps the length out of it. Empty data works too, as for IEND.
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

PlotImage::PlotImage(int width, int height, Rgb bg) : w_(width), h_(height), rgb_(std::size_t(width) * height * 3) {
    fill(0, 0, w_ - 1, h_ - 1, bg);
}

void PlotImage::set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    // The cast makes the offset a size_t product, so it cannot overflow int in a large image.
    std::uint8_t* p = &rgb_[(std::size_t(y) * w_ + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void PlotImage::fill(int x0, int y0, int x1, int y1, Rgb c) {
    // Corners may come in either order. The loops are clipped as well as set(), so a rectangle far
    // larger than the image costs no time outside it.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) set(x, y, c);
}

void PlotImage::line(double x0, double y0, double x1, double y1, Rgb c, int thickness) {
    // One more step than the longer side has pixels, so neighbouring points are less than a pixel
    // apart and leave no gap. It also keeps `steps` at 1 or more, so a line of zero length divides
    // by 1 and draws its point.
    const int steps = static_cast<int>(std::ceil(std::max(std::abs(x1 - x0), std::abs(y1 - y0)))) + 1;
    // The stroke's square around each point: thickness 1 gives 0..0, 2 gives 0..1 (the extra pixel
    // lies right and below), 3 gives -1..1.
    const int lo = -(thickness - 1) / 2, hi = thickness / 2;
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
        int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
        fill(x + lo, y + lo, x + hi, y + hi, c);
    }
}

void PlotImage::dashedLine(double x0, double y0, double x1, double y1, Rgb c, int dash) {
    const double len = std::hypot(x1 - x0, y1 - y0);
    for (double d = 0; d < len; d += 2.0 * dash) {
        double a = d / len, b = std::min(1.0, (d + dash) / len);
        line(x0 + (x1 - x0) * a, y0 + (y1 - y0) * a, x0 + (x1 - x0) * b, y0 + (y1 - y0) * b, c, 2);
    }
}

void PlotImage::dot(double x, double y, int radius, Rgb c) {
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius + radius) set(cx + dx, cy + dy, c);
}

int PlotImage::textWidth(const std::string& s, int scale) {
    // The blank column after the last letter is left out: "LEVEL" at scale 2 is (5 * 6 - 1) * 2 =
    // 58.
    return s.empty() ? 0 : (static_cast<int>(s.size()) * kAdvance - 1) * scale;
}

int PlotImage::text(int x, int y, const std::string& s, Rgb c, int scale) {
    int pen = x;
    for (char ch : s) {
        if (const Glyph* g = glyphOf(ch))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (0x10 >> col))
                        fill(pen + col * scale, y + row * scale, pen + (col + 1) * scale - 1, y + (row + 1) * scale - 1,
                             c);
        pen += kAdvance * scale;
    }
    // This is how far the pen moved, with the gap after the last letter, so another text can
    // follow directly.
    return pen - x;
}

void PlotImage::textUp(int x, int y, const std::string& s, Rgb c, int scale) {
    // The font's columns run up the screen and its rows run to the right, so the pen starts at the
    // bottom and moves towards smaller y.
    int pen = y;
    for (char ch : s) {
        if (const Glyph* g = glyphOf(ch))
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (0x10 >> col))
                        fill(x + row * scale, pen - (col + 1) * scale + 1, x + (row + 1) * scale - 1, pen - col * scale,
                             c);
        pen -= kAdvance * scale;
    }
}

std::vector<std::uint8_t> PlotImage::png() const {
    // Each row starts with filter type 0 (none); zlib at its best level squeezes the flat
    // colours of a chart well, and gives the same bytes for the same input.
    std::vector<std::uint8_t> raw;
    raw.reserve(rgb_.size() + h_);
    for (int y = 0; y < h_; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb_.begin() + std::size_t(y) * w_ * 3, rgb_.begin() + std::size_t(y + 1) * w_ * 3);
    }
    // packedSize goes in as the room available, here zlib's upper bound for this input, and comes
    // back as the bytes written, hence the resize.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(w_));
    put32(header, static_cast<std::uint32_t>(h_));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

bool PlotImage::savePng(const std::string& path) const {
    // A file that cannot be opened leaves the stream failed, the write does nothing and the result
    // is false.
    std::vector<std::uint8_t> bytes = png();
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace tools
