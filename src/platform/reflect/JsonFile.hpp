#pragma once

#include "platform/reflect/DataError.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace sneak {

// Limits on every JSON data file (scenes, prefabs, the scene, sound and texture lists),
// so a broken or hostile file is a data error, never a crash or a runaway read.
constexpr std::uintmax_t kMaxDataFileBytes = 16 * 1024 * 1024;
constexpr int kMaxJsonDepth = 256;

// A JSON pointer segment for `key` ("~" → "~0", "/" → "~1").
std::string JsonPointerKey(std::string_view key);

// Reads a whole data file of at most kMaxDataFileBytes. On failure adds one error
// naming the file and the fault (missing, a directory, not a regular file, too large)
// and returns false. `what` names the file in the message ("scene file").
bool ReadDataFile(const std::filesystem::path& file, std::string_view what, std::string& out,
                  DataErrors& errors);

// Parses JSON text read from `file`. A syntax fault gives "not valid JSON at line L,
// column C"; a duplicate key, a number beyond double range or nesting deeper than
// kMaxJsonDepth gives the JSON path and the reason. One error at most; false on it.
bool ParseJson(const std::string& text, const std::string& file, nlohmann::json& out,
               DataErrors& errors);

// ReadDataFile, then ParseJson.
bool ReadJsonFile(const std::filesystem::path& file, std::string_view what, nlohmann::json& out,
                  DataErrors& errors);

} // namespace sneak
