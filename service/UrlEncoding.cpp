/*
 * Turns text into percent-encoded form one byte at a time, so "é" (bytes C3 A9) becomes "%C3%A9".
 */
#include "service/UrlEncoding.h"

namespace Vessa {

std::string percentEncode(std::string_view text, std::string_view keep, bool spaceAsPlus) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // `keep` is consulted for ASCII bytes only, so a multi-byte character is encoded whole.
        if (alnum || (c < 0x80 && keep.find(ch) != std::string_view::npos)) {
            out += ch;
        } else if (c == ' ' && spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace Vessa
