#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sneak::client {

// Writes `bytes` to a new file beside `file`, flushes it to the disk and renames it over
// `file`, so `file` holds either its old content or all of the new one, never a part. A
// symbolic link at `file` is written through to its target. False with the reason (the
// system's, naming the file) when any step fails; the temporary file is then removed.
bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// Where a write to `file` lands: its symbolic links followed.
std::filesystem::path LinkTarget(const std::filesystem::path& file);

} // namespace sneak::client
