#pragma once

#include <string_view>

namespace sneak::client {

// The caption shown for a clip that starts, or null for sounds nobody needs told (music,
// clicks). Matched by the words in the clip's name, so new clips of a kind get one too.
const char* CaptionFor(std::string_view clip);

} // namespace sneak::client
