/*
 * Turns arbitrary bytes into text that stays on one line. It walks the input one UTF-8 sequence at
 * a time, copies what can be shown and writes the rest as visible escapes.
 */
#include "platform/log/Printable.hpp"

#include <cstdio>

namespace sneak {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    unsigned char c = (unsigned char)s[i];
    // The top bits of the first byte give the length: 0xe2 >> 4 is 14, so three bytes. A stray
    // continuation byte matches nothing and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if (((unsigned char)s[i + k] >> 6) != 2) return 0;
    if (n == 2 && c < 0xc2) return 0; // overlong
    return n;
}

// Code points that reorder or hide text on a terminal: C1 controls and the bidirectional
// overrides, embeddings, isolates and marks.
bool Hidden(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9f) || cp == 0x61c || cp == 0x200e || cp == 0x200f ||
           (cp >= 0x202a && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
}

// n must come from Utf8Length and not be 0. Bytes e2 80 ae give 2, then 0x80, then 0x202e, which
// Hidden catches.
char32_t Decode(std::string_view s, size_t i, size_t n) {
    unsigned char c = (unsigned char)s[i];
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
    for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3f);
    return cp;
}

} // namespace

std::string Printable(std::string_view s, size_t limit) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < s.size();) {
        // Measured on the output and between sequences, so none is cut; the last piece and the
        // note may exceed the limit.
        if (out.size() >= limit) {
            out += "... (" + std::to_string(s.size() - i) + " more bytes)";
            break;
        }
        unsigned char c = (unsigned char)s[i];
        size_t n = Utf8Length(s, i);
        // Just one byte is escaped, so reading resumes at the very next one. A newline becomes
        // \x0a.
        if (n == 0 || c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        } else if (char32_t cp = Decode(s, i, n); n > 1 && Hidden(cp)) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u{%04x}", unsigned(cp));
            out += buf;
            i += n;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace sneak
