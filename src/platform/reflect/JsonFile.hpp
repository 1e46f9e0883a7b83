#pragma once

#include "platform/reflect/DataError.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace sneak {

// Reads a whole file; false when it cannot be read.
bool ReadTextFile(const std::filesystem::path& file, std::string& out);

// "not valid JSON at line L, column C" for a parse error in `text`.
std::string JsonSyntaxError(const std::string& text, const nlohmann::json::parse_error& e);

// Parses `text`; on failure false with the fault in `error` (where the syntax breaks, or
// a number too large for a double).
bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error);

// Reads and parses a data file. On failure adds one error naming the file and the fault
// ("cannot read the WHAT", or where the syntax breaks) and returns false.
bool ReadJsonFile(const std::filesystem::path& file, std::string_view what, nlohmann::json& out,
                  DataErrors& errors);

} // namespace sneak
