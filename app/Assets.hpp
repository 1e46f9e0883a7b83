#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sneak {

// Where the asset folder may be, in the order it is looked for.
struct AssetPlaces {
    std::string flag;                   // --assets DIR, empty when not given
    std::string env;                    // $SNEAKHOUSE_ASSETS, empty when unset
    std::filesystem::path exe;          // the running binary
    std::filesystem::path installed;    // the installed folder, relative to the binary's folder
    std::filesystem::path buildDir;     // the folder the binary is built into
    std::filesystem::path sourceAssets; // the source tree's folder, for a binary in buildDir
};

struct AssetSearch {
    std::filesystem::path found;    // empty when none was usable
    std::vector<std::string> tried; // each place looked at, with why it was not used
    std::string error;              // one line naming every place tried; empty when found
};

// Why `dir` cannot serve as the asset folder, or empty when it can.
std::string AssetFolderFault(const std::filesystem::path& dir);

// An explicit --assets or $SNEAKHOUSE_ASSETS is the answer or the error: it never falls
// through. Otherwise the installed folder beside the binary, and the source tree only for
// a binary that runs from its build folder, so an installed copy never picks up a
// checkout by chance.
AssetSearch FindAssets(const AssetPlaces& places);

// The places of this binary: the flag, the environment and the paths it was built with.
AssetPlaces ThisBinaryPlaces(const std::string& flag);

} // namespace sneak
