#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sneak {

// Text as it may reach a terminal or a log line: control characters and bytes that are
// not UTF-8 spelled out as \xNN, C1 controls and bidirectional overrides as \u{NNNN}, so outside
// text cannot forge lines or garble the console, and no longer than about `limit` bytes (the rest
// counted, not shown).
std::string Printable(std::string_view s, size_t limit = std::string::npos);

} // namespace sneak
