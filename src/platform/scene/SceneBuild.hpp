#pragma once

#include "platform/object/World.hpp"
#include "platform/reflect/DataError.hpp"
#include "platform/reflect/LoadContext.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>

namespace sneak {

// Turns a scene file into a staged scene, one stage per Step(): read, parse, expand
// prefabs, build objects. Staged objects have no lifecycle until World::ReplaceScene
// takes them, so a scene that fails anywhere leaves the running game untouched.
class SceneBuild {
public:
    // Limits on what a scene may grow to once its prefabs are pulled in.
    static constexpr int kMaxPrefabDepth = 8;
    static constexpr int kMaxObjectDepth = 64;
    static constexpr size_t kMaxSceneObjects = 100'000;

    SceneBuild(World& world, std::string name, int buildIndex, std::filesystem::path file,
               std::filesystem::path prefabDir);

    // Advances one stage; true once finished, with or without errors.
    bool Step();
    // Runs every remaining stage.
    void Finish();

    bool Finished() const { return stage_ == Stage::Done; }
    bool Ok() const { return Finished() && errors_.empty(); }
    // 0..0.9 while stages remain; 0.9 once built, as a loader that is ready to activate.
    float Progress() const;
    const DataErrors& Errors() const { return errors_; }
    const std::string& File() const { return fileText_; }
    Scene TakeScene();
    // The built scene before it is taken, for the validators.
    const Scene& Staged() const { return scene_; }

private:
    enum class Stage { Read, Parse, Expand, Build, Done };

    void Read();
    void Parse();
    void Expand();
    void Build();

    bool ExpandObject(nlohmann::json& obj, const std::string& path, int depth, int level);
    const nlohmann::json* LoadPrefab(const std::string& name, const std::string& path);
    SceneObject* BuildObject(const nlohmann::json& j, SceneObject* parent, LoadContext& ctx);
    void AddComponent(SceneObject& o, const std::string& typeName, const nlohmann::json& j,
                      bool typed, LoadContext& ctx);
    void LoadFields();
    SceneObject* FindStaged(std::string_view path) const;

    World& world_;
    Scene scene_;
    std::filesystem::path file_;
    std::filesystem::path prefabDir_;
    std::string fileText_; // file name as it appears in errors
    std::string text_;
    nlohmann::json doc_;
    std::map<std::string, nlohmann::json> prefabs_;
    std::map<std::string, size_t> prefabObjects_; // objects in each prefab as read
    size_t objectCount_ = 0;                      // objects after expansion so far
    DataErrors errors_;
    Stage stage_ = Stage::Read;

    struct PendingFields {
        Component* component;
        const nlohmann::json* data;
        std::string path;
        bool typed; // data has a "type" key to skip
    };
    std::vector<PendingFields> pending_;
};

} // namespace sneak
