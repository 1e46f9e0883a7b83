#include "platform/log/Printable.hpp"

namespace sneak {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    unsigned char c = (unsigned char)s[i];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if (((unsigned char)s[i + k] >> 6) != 2) return 0;
    if (n == 2 && c < 0xc2) return 0; // overlong
    return n;
}

} // namespace

std::string Printable(std::string_view s, size_t limit) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < s.size();) {
        if (out.size() >= limit) {
            out += "... (" + std::to_string(s.size() - i) + " more bytes)";
            break;
        }
        unsigned char c = (unsigned char)s[i];
        size_t n = Utf8Length(s, i);
        if (n == 0 || c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace sneak
