#pragma once
// Percent-encoding of UTF-8 text for web forms and mail addresses.
#include <string>
#include <string_view>

namespace Vessa {

/// Percent-encodes every byte except ASCII letters, digits and the characters in `keep`;
/// with `spaceAsPlus` a blank becomes "+" (form encoding) instead of "%20".
std::string percentEncode(std::string_view text, std::string_view keep, bool spaceAsPlus);

/// "application/x-www-form-urlencoded" encoding of one key or value.
inline std::string formEncode(std::string_view text) {
    return percentEncode(text, "*-._", true);
}

}  // namespace Vessa
