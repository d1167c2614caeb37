#pragma once
// Floats as text, the same wherever the game is built: std::to_chars where the standard
// library has it for floats, else printf's %g (the browser toolchain's libc++ 13 lacks it).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace eng {

/// `%.<precision>g` of `v`, as std::chars_format::general gives it.
inline std::string generalText(float v, int precision) {
    char buf[48];
#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
#else
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
    return buf;
#endif
}

/// The shortest text that reads back as the same float.
inline std::string shortestText(float v) {
    char buf[48];
#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
#else
    for (int p = 1; p <= 9; ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
#endif
}

}  // namespace eng
