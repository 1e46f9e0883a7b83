#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sneak {

struct NavBakeInput;

// A baked tile kept in a file next to its scene ("X.scene.json" → "X.navmesh"), made at
// build time so a load need not bake. The file names the hash of the input it was baked
// from, so one made from other scene data, or by other bake code, is never used.
namespace navcache {

// The file beside a scene file; empty for a scene that has no such file name.
std::filesystem::path FileFor(std::string_view sceneFile);

// Of everything the bake depends on: its input, its settings and the bake code's version.
std::uint64_t InputHash(const NavBakeInput& input);

struct Tile {
    std::vector<unsigned char> data; // Detour tile data
    int polyCount = 0;
};

enum class Read {
    Missing, // no file: bake
    Stale,   // made from another input: bake
    Broken,  // unreadable or damaged: bake, and `why` says what is wrong
    Used,    // `tile` holds the cached bake
};
Read Load(const std::filesystem::path& file, std::uint64_t inputHash, Tile& tile, std::string& why);

// The file's bytes for a tile baked from the input of `inputHash`.
std::string Encode(std::uint64_t inputHash, const Tile& tile);
// Writes through a temporary file renamed into place, so a reader never sees half a file.
bool Save(const std::filesystem::path& file, const std::string& bytes, std::string& error);

} // namespace navcache
} // namespace sneak
