/*
 * Reads and checks the scene list, then serves it as a fixed mapping between names, build indices
 * and files. Load accepts the list as a whole or not at all: it gathers the problems of all
 * entries and returns a list only if it added none. IsAssetName guards each name before FileOf can
 * make a path of it.
 */
#include "platform/scene/SceneList.hpp"

#include "platform/reflect/JsonFile.hpp"

#include <set>

namespace sneak {

bool IsAssetName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    // Dots and slashes fail here, so "../x" is refused. The cast matters because std::isalnum is
    // undefined for negative char values.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

std::optional<SceneList> SceneList::Load(const std::filesystem::path& assetDir,
                                         DataErrors& errors) {
    std::filesystem::path file = assetDir / "scenes.json";
    std::string fileText = file.string();
    nlohmann::json j;
    if (!ReadJsonFile(file, "scene list", j, errors)) return std::nullopt;
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        errors.push_back({fileText, "/scenes", "expected a list of scene names"});
        return std::nullopt;
    }
    SceneList list;
    list.assetDir_ = assetDir;
    std::set<std::string> seen;
    // The caller's errors may already hold entries, so success is judged by growth, not by
    // emptiness.
    size_t before = errors.size();
    const auto& scenes = j["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        std::string path = "/scenes/" + std::to_string(i);
        if (!scenes[i].is_string() || !IsAssetName(scenes[i].get<std::string>())) {
            errors.push_back({fileText, path, "a scene name is letters, digits, _ and - only"});
            continue;
        }
        std::string name = scenes[i].get<std::string>();
        if (!seen.insert(name).second)
            errors.push_back({fileText, path, "duplicate scene \"" + name + "\""});
        list.names_.push_back(std::move(name));
    }
    if (scenes.empty())
        errors.push_back({fileText, "/scenes", "the scene list is empty; it needs a start scene"});
    if (errors.size() != before) return std::nullopt;
    return list;
}

int SceneList::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return int(i);
    return -1;
}

// "Splash" gives scenes/Splash.scene.json under the asset folder; an index past the end throws
// std::out_of_range.
std::filesystem::path SceneList::FileOf(size_t index) const {
    return assetDir_ / "scenes" / (names_.at(index) + ".scene.json");
}

} // namespace sneak
