#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace sneak::client {

// An RGBA picture, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The picture as PNG file bytes (8-bit RGBA, one zlib stream).
std::vector<uint8_t> EncodePng(const Picture& picture);
// Writes it; false with a reason naming the file.
bool WritePng(const std::filesystem::path& file, const Picture& picture, std::string& error);
// Reads a PNG this encoder wrote (8-bit RGBA, no interlace); false with a reason.
bool DecodePng(std::span<const uint8_t> bytes, Picture& out, std::string& error);

} // namespace sneak::client
