#pragma once

#include "platform/reflect/DataError.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sneak {

// A name of an asset (scene, prefab): letters, digits, _ and -, at most 64 characters,
// so data can never turn it into a path.
bool IsAssetName(std::string_view name);

// The ordered scene names of the build; a scene's position is its build index. Scene
// names are only ever looked up here, never taken as file paths.
class SceneList {
public:
    // Reads `assets/scenes.json`: { "scenes": ["Splash", "MainMenu", ...] }.
    static std::optional<SceneList> Load(const std::filesystem::path& assetDir, DataErrors& errors);

    int IndexOf(std::string_view name) const;
    const std::string& NameAt(size_t index) const { return names_.at(index); }
    size_t Size() const { return names_.size(); }
    const std::vector<std::string>& Names() const { return names_; }
    std::filesystem::path FileOf(size_t index) const;
    const std::filesystem::path& AssetDir() const { return assetDir_; }
    std::filesystem::path PrefabDir() const { return assetDir_ / "prefabs"; }

private:
    std::filesystem::path assetDir_;
    std::vector<std::string> names_;
};

} // namespace sneak
