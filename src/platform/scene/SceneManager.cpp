/*
 * Queues scene loads and carries them out in Update, one request at a time from the front. Each
 * load is a SceneBuild that must pass Validate before Commit hands its scene to the world, so a
 * failed load leaves the current scene in place. Requests without an operation run in a single
 * Update, and those with one are spread over several. LoadNow and LoadFileNow take the same route
 * at once without the queue, while the Check functions stop before Commit.
 */
#include "platform/scene/SceneManager.hpp"

#include "platform/log/Log.hpp"
#include "platform/scene/SceneLink.hpp"

namespace sneak {

SceneManager::SceneManager(World& world, SceneList list) : world_(world), list_(std::move(list)) {}

SceneManager::~SceneManager() = default;

int SceneManager::Resolve(std::string_view name) const {
    int index = list_.IndexOf(name);
    if (index < 0) Log::Error("scene \"" + std::string(name) + "\" is not in the scene list");
    return index;
}

// Reads no file yet; that starts with the first Step. The index must lie within the list, as
// NameAt and FileOf throw otherwise.
std::unique_ptr<SceneBuild> SceneManager::MakeBuild(size_t index) {
    return std::make_unique<SceneBuild>(world_, list_.NameAt(index), int(index),
                                        list_.FileOf(index), list_.PrefabDir());
}

bool SceneManager::LoadScene(std::string_view name) {
    int index = Resolve(name);
    return index >= 0 && LoadScene(index);
}

// True means the load is queued, not that it worked; the file is read in a later Update, and
// problems there end up in Failed.
bool SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || size_t(buildIndex) >= list_.Size()) {
        Log::Error("no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    requests_.push_back({MakeBuild(size_t(buildIndex)), nullptr, false});
    return true;
}

// The result is never null: an unknown name gives an operation that is already done and failed.
// The queue shares the operation with the caller, who can watch it change.
std::shared_ptr<const AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    int index = Resolve(name);
    if (index < 0) {
        op->done = op->failed = true;
        return op;
    }
    requests_.push_back({MakeBuild(size_t(index)), op, false});
    return op;
}

namespace {
using NamedValidators = std::vector<std::pair<std::string, SceneManager::Validator>>;

// A static inside a function is made on first use, so validators can be added during static
// initialisation, whatever order the source files start in.
NamedValidators& Validators() {
    static NamedValidators validators;
    return validators;
}

NamedValidators& CheckValidators() {
    static NamedValidators validators;
    return validators;
}

// Adding a name again replaces its validator in the old position, so it does not run twice.
void AddNamed(NamedValidators& list, std::string name, SceneManager::Validator validator) {
    for (auto& [n, v] : list)
        if (n == name) {
            v = std::move(validator);
            return;
        }
    list.emplace_back(std::move(name), std::move(validator));
}

std::vector<std::string> NamesOf(const NamedValidators& list) {
    std::vector<std::string> names;
    for (const auto& [n, v] : list)
        names.push_back(n);
    return names;
}
} // namespace

void SceneManager::AddValidator(std::string name, Validator validator) {
    AddNamed(Validators(), std::move(name), std::move(validator));
}

void SceneManager::AddCheckValidator(std::string name, Validator validator) {
    AddNamed(CheckValidators(), std::move(name), std::move(validator));
}

std::vector<std::string> SceneManager::ValidatorNames() {
    std::vector<std::string> names = NamesOf(Validators());
    // The link check is built into Validate rather than registered, so its name is added by hand.
    names.push_back("scene links");
    return names;
}

std::vector<std::string> SceneManager::CheckValidatorNames() {
    return NamesOf(CheckValidators());
}

bool SceneManager::Validate(const SceneBuild& build, DataErrors& errors) const {
    // A failed build has no objects left to look at, so only its own errors are passed on.
    if (!build.Ok()) {
        errors.insert(errors.end(), build.Errors().begin(), build.Errors().end());
        return false;
    }
    size_t before = errors.size();
    for (const auto& [name, v] : Validators())
        v(build.Staged(), errors);
    CheckLinks(build.Staged(), errors);
    return errors.size() == before;
}

void SceneManager::Failed(DataErrors errors) {
    for (const DataError& e : errors)
        Log::Error(e.Message());
    lastFailure_ = std::move(errors);
}

void SceneManager::CheckLinks(const Scene& scene, DataErrors& errors) const {
    std::vector<SceneLink*> links;
    for (const auto& root : scene.roots)
        root->GetComponentsInChildren(links, true);
    for (const SceneLink* link : links)
        if (list_.IndexOf(link->sceneName) < 0)
            errors.push_back({scene.file, "/objects",
                              "scene link @" + link->Object().Path() + " names \"" +
                                  link->sceneName + "\", which is not in the scene list"});
}

// Expects a build that passed Validate. beforeGoLive runs while the old scene is still in place
// and can work on the new one before the world takes it.
void SceneManager::Commit(SceneBuild& build) {
    lastFailure_.clear();
    Scene next = build.TakeScene();
    if (beforeGoLive) beforeGoLive(next);
    world_.ReplaceScene(std::move(next));
}

// Errors go to the caller alone; unlike a queued load, a failure here is neither logged nor kept
// in lastFailure_.
bool SceneManager::LoadNow(std::string_view name, DataErrors& errors) {
    int index = list_.IndexOf(name);
    if (index < 0) {
        errors.push_back({(list_.AssetDir() / "scenes.json").string(), "",
                          "scene \"" + std::string(name) + "\" is not in the scene list"});
        return false;
    }
    auto build = MakeBuild(size_t(index));
    build->Finish();
    if (!Validate(*build, errors)) return false;
    Commit(*build);
    return true;
}

bool SceneManager::LoadFileNow(const std::filesystem::path& file, DataErrors& errors) {
    // Two stems strip both endings, so "Splash.scene.json" becomes "Splash". The index -1 marks a
    // scene loaded by file, outside the list.
    SceneBuild build(world_, file.stem().stem().string(), -1, file, list_.PrefabDir());
    build.Finish();
    if (!Validate(build, errors)) return false;
    Commit(build);
    return true;
}

DataErrors SceneManager::Check(size_t buildIndex) {
    return CheckBuild(*MakeBuild(buildIndex));
}

DataErrors SceneManager::CheckFile(const std::filesystem::path& file) {
    SceneBuild build(world_, file.stem().stem().string(), -1, file, list_.PrefabDir());
    return CheckBuild(build);
}

DataErrors SceneManager::CheckBuild(SceneBuild& build) const {
    build.Finish();
    DataErrors errors;
    // The check validators run only on a scene that passed the normal ones, so they can count on a
    // complete build.
    if (Validate(build, errors))
        for (const auto& [name, v] : CheckValidators())
            v(build.Staged(), errors);
    return errors; // the staged scene never goes live; dropped with the build
}

// Marks the operations as finished before letting go of them; code that waits for `done` would
// otherwise wait forever.
void SceneManager::DropQueued() {
    for (Request& r : requests_)
        if (r.op) r.op->done = r.op->failed = true;
    requests_.clear();
}

// A successful asynchronous load takes six calls: four steps with progress 0.2, 0.4, 0.6 and 0.9,
// one that reports 1.0 and done, and one that commits. Requests behind it wait until it leaves the
// queue.
void SceneManager::Update() {
    if (requests_.empty() || holdLoads) return;
    Request& r = requests_.front();
    if (!r.op) {
        r.build->Finish();
        DataErrors errors;
        if (Validate(*r.build, errors))
            Commit(*r.build);
        else
            Failed(std::move(errors));
        requests_.pop_front();
        return;
    }
    if (!r.build->Finished()) {
        r.build->Step();
        r.op->progress = r.build->Progress();
        // Validated in the frame it is built, so the load keeps its pace.
        DataErrors errors;
        if (r.build->Finished() && !Validate(*r.build, errors)) {
            Failed(std::move(errors));
            r.op->done = r.op->failed = true;
            requests_.pop_front();
        }
        return;
    }
    // `done` is set one Update before the switch, so code in the old scene can still see it.
    if (!r.reported) {
        r.op->progress = 1.0f;
        r.op->done = true;
        r.reported = true;
        return;
    }
    Commit(*r.build);
    requests_.pop_front();
}

} // namespace sneak
