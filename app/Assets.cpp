/*
 * Picks the folder the game loads its assets from, or explains why no candidate will do.
 * ThisBinaryPlaces gathers the candidates, FindAssets tries them in order, and AssetFolderFault
 * judges each one. The first usable folder ends the search, while each rejected one leaves a line
 * that ends up in the error text.
 */
#include "Assets.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace sneak {

// The first failing check decides the message. scenes.json is opened to prove it can be read, but
// its contents are not checked here.
std::string AssetFolderFault(const fs::path& dir) {
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    if (!fs::exists(status)) return "does not exist";
    if (!fs::is_directory(status)) return "is not a folder";
    const fs::path list = dir / "scenes.json";
    if (!fs::exists(list, ec)) return "has no scenes.json";
    if (!fs::is_regular_file(list, ec)) return "has a scenes.json that is not a file";
    std::ifstream in(list, std::ios::binary);
    if (!in) return std::string("cannot read scenes.json: ") + std::strerror(errno);
    return {};
}

namespace {

// A binary runs from its build folder when it sits in it (links resolved).
bool InBuildTree(const AssetPlaces& places) {
    if (places.buildDir.empty() || places.exe.empty()) return false;
    std::error_code ec;
    // A path that cannot be examined sets ec and yields false, so the source tree is then not
    // tried.
    return fs::equivalent(places.exe.parent_path(), places.buildDir, ec);
}

std::string JoinTried(const std::vector<std::string>& tried) {
    std::string all;
    for (const std::string& t : tried)
        all += (all.empty() ? "" : "; ") + t;
    return all;
}

} // namespace

AssetSearch FindAssets(const AssetPlaces& places) {
    AssetSearch search;
    // Tries one place; true when it is the answer.
    auto tryPlace = [&](const std::string& label, const fs::path& dir) {
        const std::string fault = AssetFolderFault(dir);
        if (fault.empty()) {
            search.found = dir;
            return true;
        }
        search.tried.push_back(label + " \"" + dir.string() + "\" " + fault);
        return false;
    };
    auto fail = [&](const std::string& what) {
        search.error = what + ": " + JoinTried(search.tried);
        return search;
    };

    if (!places.flag.empty())
        return tryPlace("--assets", places.flag) ? search : fail("no asset folder");
    if (!places.env.empty())
        return tryPlace("$SNEAKHOUSE_ASSETS", places.env) ? search : fail("no asset folder");

    if (places.exe.empty()) {
        search.tried.push_back("installed: the binary's own location is unknown");
    } else {
        // With the binary at /opt/g/bin/x and installed as ../share, this gives /opt/g/share; the
        // ".." is folded by text alone, without following links.
        const fs::path installed = (places.exe.parent_path() / places.installed).lexically_normal();
        if (tryPlace("installed", installed)) return search;
    }
    // Outside the build folder nothing is added to tried, so the error does not mention the source
    // tree.
    if (InBuildTree(places)) {
        if (tryPlace("source tree", places.sourceAssets)) return search;
    }
    return fail("no asset folder found (give one with --assets DIR or $SNEAKHOUSE_ASSETS)");
}

AssetPlaces ThisBinaryPlaces(const std::string& flag) {
    AssetPlaces places;
    places.flag = flag;
    // getenv gives null for an unset variable, which must not be assigned to a std::string.
    if (const char* env = std::getenv("SNEAKHOUSE_ASSETS")) places.env = env;
    std::error_code ec;
    // On failure this is an empty path, which FindAssets reports as an unknown location.
    places.exe = fs::read_symlink("/proc/self/exe", ec);
    places.installed = SNEAK_INSTALLED_ASSETS;
    places.buildDir = SNEAK_BUILD_DIR;
    places.sourceAssets = SNEAK_SOURCE_ASSETS;
    return places;
}

} // namespace sneak
