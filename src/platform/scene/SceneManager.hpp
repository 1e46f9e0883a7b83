#pragma once

#include "platform/object/World.hpp"
#include "platform/scene/SceneBuild.hpp"
#include "platform/scene/SceneList.hpp"
#include "platform/time/Routine.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <string_view>

namespace sneak {

// Loads scenes by name in single mode. Requests are served in order at the end of the
// frame. An asynchronous load builds one stage per frame (progress 0 → 0.9), then
// reports done with progress 1 for one frame, so its waiters run, and replaces the
// scene at the end of that next frame. A scene with data errors, or one a validator
// rejects, never replaces the running one: its errors go to the log and its
// operation ends failed. `check` and every load run the same validators.
class SceneManager {
public:
    SceneManager(World& world, SceneList list);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;
    const SceneList& List() const { return list_; }
    const std::string& ActiveName() const { return world_.ActiveScene().name; }
    int ActiveBuildIndex() const { return world_.ActiveScene().buildIndex; }

    // Replaces the scene at the end of this frame; false for a name not in the list.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    // Never null: a name not in the list gives an operation that is done and failed.
    std::shared_ptr<const AsyncOperation> LoadSceneAsync(std::string_view name);

    // Outside the frame loop (start-up, scripts, tools): builds and replaces at once.
    bool LoadNow(std::string_view name, DataErrors& errors);
    bool LoadFileNow(const std::filesystem::path& file, DataErrors& errors);
    // Builds the scene without touching the running one and returns its faults,
    // including those of every validator.
    DataErrors Check(size_t buildIndex);
    // The same for a scene file outside the list (its prefabs come from the list's).
    DataErrors CheckFile(const std::filesystem::path& file);
    // A check of a built scene beyond its data (navigation, spawn points); given the
    // staged scene, which never goes live.
    // Named so `sneakhouse types` can list them; adding a name again replaces it, so
    // registering twice runs nothing twice.
    using Validator = std::function<void(const Scene& scene, DataErrors& errors)>;
    static void AddValidator(std::string name, Validator validator);
    // A proof that only `check` runs, not every load: whole-level soundness that costs
    // path searches, and that fixtures for single behaviours need not pass.
    static void AddCheckValidator(std::string name, Validator validator);
    // In the order they run; the load list ends with the scene-link check every load does.
    static std::vector<std::string> ValidatorNames();
    static std::vector<std::string> CheckValidatorNames();

    bool Busy() const { return !requests_.empty(); }
    // While set, queued loads wait and the running scene stays (the scenario fuzzer keeps
    // one scene live across inputs); DropQueued forgets them, their operations failed.
    bool holdLoads = false;
    void DropQueued();
    // The faults of the last queued load that failed; empty once a scene goes live.
    const DataErrors& LastFailure() const { return lastFailure_; }
    // Called with the built scene right before it replaces the running one.
    std::function<void(const Scene& next)> beforeGoLive;
    // Frame phase: advances the first request.
    void Update();

private:
    struct Request {
        std::unique_ptr<SceneBuild> build;
        std::shared_ptr<AsyncOperation> op; // null for a synchronous load
        bool reported = false;              // async: done was reported; replace next
    };
    std::unique_ptr<SceneBuild> MakeBuild(size_t index);
    // The build's own faults, else every validator's and the scene links'; true when
    // there are none.
    bool Validate(const SceneBuild& build, DataErrors& errors) const;
    DataErrors CheckBuild(SceneBuild& build) const;
    // Faults only the scene list can tell: scene links to scenes it does not hold.
    void CheckLinks(const Scene& scene, DataErrors& errors) const;
    int Resolve(std::string_view name) const;
    void Commit(SceneBuild& build);
    // A queued load's faults: to the log, and kept for LastFailure.
    void Failed(DataErrors errors);

    World& world_;
    SceneList list_;
    std::deque<Request> requests_;
    DataErrors lastFailure_;
};

} // namespace sneak
