/*
 * Loads one scene through stages that feed each other by way of members: Read fills text_, Parse
 * turns it into doc_, Expand rewrites doc_ with the prefabs merged in, and Build makes objects
 * from the result. Prefabs are handled purely as JSON, so Build needs no knowledge of them. The
 * stages report into errors_, and Step ends the chain as soon as one leaves it non-empty, which
 * lets a later stage rely on what an earlier one checked. Build itself works in two passes: it
 * creates objects and components first, then LoadFields fills in the component fields.
 */
#include "platform/scene/SceneBuild.hpp"

#include "platform/reflect/JsonFile.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/scene/SceneList.hpp"

#include <set>

namespace sneak {

using nlohmann::json;

namespace {

// Objects in `obj` and below: itself and its children, walked without recursion.
size_t CountObjects(const json& obj) {
    // An object that uses a prefab counts as one here, whatever the prefab holds; ExpandObject
    // adds the rest when it pulls the prefab in.
    size_t count = 0;
    std::vector<const json*> todo{&obj};
    while (!todo.empty()) {
        const json* o = todo.back();
        todo.pop_back();
        // Entries that are not objects add nothing to the count; BuildObject reports them later.
        if (!o->is_object()) continue;
        ++count;
        if (auto it = o->find("children"); it != o->end() && it->is_array())
            for (const json& child : *it)
                todo.push_back(&child);
    }
    return count;
}

// Overlays `over` on `base`: keys replace, except components (matched by type) and
// children (matched by name), which merge one by one.
void Merge(json& base, const json& over) {
    for (const auto& [key, value] : over.items()) {
        // The base has been expanded by the time it is overlaid, so a prefab name copied into it
        // would ask for a second expansion.
        if (key == "prefab") continue;
        if ((key == "components" || key == "children") && value.is_array() && base.contains(key) &&
            base[key].is_array()) {
            const char* id = key == "components" ? "type" : "name";
            json& list = base[key];
            std::vector<bool> used(list.size(), false);
            for (const json& item : value) {
                bool merged = false;
                if (item.is_object() && item.contains(id))
                    for (size_t i = 0; i < list.size(); ++i)
                        if (!used[i] && list[i].is_object() &&
                            list[i].value(id, json()) == item[id]) {
                            Merge(list[i], item);
                            used[i] = merged = true;
                            break;
                        }
                // An item without a counterpart is added whole, including a "prefab" key of its
                // own, which ExpandObject resolves when it goes through the merged children.
                if (!merged) list.push_back(item);
            }
        } else if (value.is_object() && base.contains(key) && base[key].is_object() &&
                   key != "components") {
            // Nested objects merge key by key: a base transform with position and scale, overlaid
            // by one with only a position, takes the new position and keeps its scale.
            Merge(base[key], value);
        } else {
            // Plain values and other lists are replaced outright, so overriding one number of a
            // position means giving all of them.
            base[key] = value;
        }
    }
}

} // namespace

// The parameter `file` is moved from first, so fileText_ is made from the member file_. That
// relies on file_ being declared before fileText_ in the class, since members initialise in
// declaration order.
SceneBuild::SceneBuild(World& world, std::string name, int buildIndex, std::filesystem::path file,
                       std::filesystem::path prefabDir)
    : world_(world), file_(std::move(file)), prefabDir_(std::move(prefabDir)),
      fileText_(file_.string()) {
    scene_.name = std::move(name);
    scene_.buildIndex = buildIndex;
    scene_.file = fileText_;
}

// The value belongs to the stage that runs next: 0.4 means the file is read and parsed and Expand
// is still to come. A build that failed early also stands at 0.9, so Ok() must be asked for the
// outcome.
float SceneBuild::Progress() const {
    switch (stage_) {
    case Stage::Read:
        return 0.0f;
    case Stage::Parse:
        return 0.2f;
    case Stage::Expand:
        return 0.4f;
    case Stage::Build:
        return 0.6f;
    case Stage::Done:
        return 0.9f;
    }
    return 0.0f;
}

// A stage that leaves errors sends the build straight to Done, so the later ones never see bad
// input. Calling it again once Done changes nothing and returns true.
bool SceneBuild::Step() {
    switch (stage_) {
    case Stage::Read:
        Read();
        stage_ = errors_.empty() ? Stage::Parse : Stage::Done;
        break;
    case Stage::Parse:
        Parse();
        stage_ = errors_.empty() ? Stage::Expand : Stage::Done;
        break;
    case Stage::Expand:
        Expand();
        stage_ = errors_.empty() ? Stage::Build : Stage::Done;
        break;
    case Stage::Build:
        Build();
        stage_ = Stage::Done;
        // A failed build drops its half-made objects, so Staged() and TakeScene() have no roots to
        // give.
        if (!errors_.empty()) scene_.roots.clear();
        break;
    case Stage::Done:
        break;
    }
    return stage_ == Stage::Done;
}

void SceneBuild::Finish() {
    while (!Step()) {
    }
}

// Moves the scene out, so it is meant to be called once, after which Staged() no longer shows the
// built scene.
Scene SceneBuild::TakeScene() {
    return std::move(scene_);
}

void SceneBuild::Read() {
    ReadDataFile(file_, "scene file", text_, errors_);
}

void SceneBuild::Parse() {
    bool parsed = ParseJson(text_, fileText_, doc_, errors_);
    // The raw text has no use after parsing, so its contents are dropped before the larger stages
    // start.
    text_.clear();
    if (!parsed) return;
    if (!doc_.is_object()) {
        errors_.push_back({fileText_, "", "a scene file is an object with \"objects\""});
        return;
    }
    // Unknown keys are all collected rather than stopping at the first, so one run shows every
    // misspelt one.
    for (const auto& [key, value] : doc_.items())
        if (key != "objects")
            errors_.push_back(
                {fileText_, "/" + JsonPointerKey(key), "unknown key (a scene has \"objects\")"});
    // Expand and Build index doc_["objects"] as an array without asking again; this check, with
    // Step stopping on errors, is what allows it.
    if (!doc_.contains("objects") || !doc_["objects"].is_array())
        errors_.push_back({fileText_, "/objects", "expected a list of objects"});
}

// Returns the prefab as read, with its own nested prefabs still unexpanded, or null after
// reporting why. Each file is read once per build when it loads well; failures are not cached, so
// another use reports the problem again. The pointer stays valid as more prefabs load, because
// std::map does not move its elements.
const json* SceneBuild::LoadPrefab(const std::string& name, const std::string& path) {
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return &it->second;
    // A prefab is named, never a path, so data cannot reach outside the prefab folder.
    if (!IsAssetName(name)) {
        errors_.push_back({fileText_, path + "/prefab",
                           "prefab name \"" + name + "\" may hold only letters, digits, _ and -"});
        return nullptr;
    }
    std::filesystem::path file = prefabDir_ / (name + ".json");
    // With an error code, exists() does not throw; a file system failure gives false and is
    // reported as an unknown prefab.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        errors_.push_back({fileText_, path + "/prefab", "unknown prefab \"" + name + "\""});
        return nullptr;
    }
    json j;
    if (!ReadJsonFile(file, "prefab", j, errors_)) return nullptr;
    if (!j.is_object()) {
        errors_.push_back({file.string(), "", "a prefab is one object"});
        return nullptr;
    }
    // Counted before the next line moves the JSON out of j.
    prefabObjects_[name] = CountObjects(j);
    return &(prefabs_[name] = std::move(j));
}

// Replaces obj by its prefab with obj's own keys laid on top, then expands its children. `depth`
// counts prefabs inside prefabs and `level` counts steps down the object tree; a prefab's root
// takes the place of obj, so it raises depth but not level. False means an error was reported and
// the rest of this tree is left unexpanded.
bool SceneBuild::ExpandObject(json& obj, const std::string& path, int depth, int level) {
    if (!obj.is_object()) return true; // reported by Build
    // Levels 0 to 63 pass. The limit also bounds the recursion here and in BuildObject, which
    // follows the same children.
    if (level >= kMaxObjectDepth) {
        errors_.push_back({fileText_, path,
                           "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                               " levels of children"});
        return false;
    }
    if (obj.contains("prefab")) {
        // A prefab that contains itself would expand without end; each round raises depth by one,
        // so it stops here at depth 8.
        if (depth >= kMaxPrefabDepth) {
            errors_.push_back(
                {fileText_, path + "/prefab",
                 "prefabs nest more than " + std::to_string(kMaxPrefabDepth) + " deep (a cycle?)"});
            return false;
        }
        if (!obj["prefab"].is_string()) {
            errors_.push_back({fileText_, path + "/prefab", "expected a prefab name"});
            return false;
        }
        std::string name = obj["prefab"].get<std::string>();
        const json* prefab = LoadPrefab(name, path);
        if (!prefab) return false;
        // Counted before the copy, so a prefab bomb stops before it costs anything;
        // the prefab's root becomes this object, counted already.
        objectCount_ += prefabObjects_[name] - 1;
        if (objectCount_ > kMaxSceneObjects) {
            errors_.push_back({fileText_, path + "/prefab",
                               "the scene expands to more than " +
                                   std::to_string(kMaxSceneObjects) + " objects with its prefabs"});
            return false;
        }
        json merged = *prefab;
        // The copy is expanded before obj is merged in, so overrides can reach into objects that
        // come from a nested prefab. The other way round, those children would not exist yet to be
        // matched by name.
        if (!ExpandObject(merged, path, depth + 1, level)) return false;
        Merge(merged, obj);
        merged.erase("prefab");
        obj = std::move(merged);
    }
    // Children from the prefab are already expanded and pass through quickly; this pass is for the
    // ones obj brought along, which count their prefab depth from obj's own level.
    if (obj.contains("children") && obj["children"].is_array()) {
        json& children = obj["children"];
        for (size_t i = 0; i < children.size(); ++i)
            if (!ExpandObject(children[i], path + "/children/" + std::to_string(i), depth,
                              level + 1))
                return false;
    }
    return true;
}

void SceneBuild::Expand() {
    json& objects = doc_["objects"];
    // Starts with the objects written in the scene file. For example, 3 objects, one of which uses
    // a prefab of 5, start at 3 and become 3 + 5 - 1 = 7 during expansion.
    objectCount_ = 0;
    for (const json& o : objects)
        objectCount_ += CountObjects(o);
    if (objectCount_ > kMaxSceneObjects) {
        errors_.push_back(
            {fileText_, "/objects",
             "the scene holds more than " + std::to_string(kMaxSceneObjects) + " objects"});
        return;
    }
    // A failure in one root object does not stop the others, so their errors show up as well.
    // Going over the object limit does stop the loop, as the count never goes down and each later
    // prefab would add the same error.
    for (size_t i = 0; i < objects.size() && objectCount_ <= kMaxSceneObjects; ++i)
        ExpandObject(objects[i], "/objects/" + std::to_string(i), 0, 0);
}

// Splits off the first name to choose a root and leaves the remainder to that root:
// "Player/Arm/Hand" looks for root "Player", then finds "Arm/Hand" below it. Staged roots come
// first, so a new object hides a survivor with the same root name.
SceneObject* SceneBuild::FindStaged(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& root : scene_.roots)
        if (root->Name() == head) return rest.empty() ? root.get() : root->Find(rest);
    // Objects that survive scene loads can be named too.
    for (const auto& root : world_.Survivors())
        if (root->Name() == head) return rest.empty() ? root.get() : root->Find(rest);
    return nullptr;
}

void SceneBuild::Build() {
    LoadContext ctx(fileText_, errors_);
    auto objectsScope = ctx.Push("objects");
    const json& objects = doc_["objects"];
    std::set<std::string> names;
    for (size_t i = 0; i < objects.size(); ++i) {
        auto scope = ctx.Push(i);
        // Null means BuildObject has already reported the entry. Root names must differ because
        // FindStaged takes the first match and could never reach a second.
        if (SceneObject* o = BuildObject(objects[i], nullptr, ctx))
            if (!names.insert(o->Name()).second)
                ctx.Fail("duplicate root object name \"" + o->Name() + "\"");
    }
    // Fields are loaded only when the whole tree was built, so a reference is not reported as
    // missing just because its target failed.
    if (errors_.empty()) LoadFields();
}

// Creates the object, hooks it into the tree and then applies its keys, recursing for children. It
// returns null only when no object was made; problems with later keys are reported while the
// object stays in the tree, and Step discards everything at the end.
SceneObject* SceneBuild::BuildObject(const json& j, SceneObject* parent, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Fail("expected an object, got " + JsonTypeName(j));
        return nullptr;
    }
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        ctx.Fail("an object needs a non-empty \"name\"");
        return nullptr;
    }
    std::string name = j["name"].get<std::string>();
    // '/' separates names in the paths FindStaged splits, and '@' and ':' mark the object and
    // component in references such as "@path:Type.field", so a name holding one would be
    // ambiguous.
    if (name.find('/') != std::string::npos || name.find(':') != std::string::npos ||
        name.find('@') != std::string::npos) {
        auto s = ctx.Push("name");
        ctx.Fail("object name \"" + name + "\" may not hold '/', ':' or '@'");
        return nullptr;
    }
    auto owned = std::make_unique<SceneObject>(world_, name);
    SceneObject* o = owned.get();
    // Ownership passes to the parent or to the scene's roots; `o` stays usable because moving the
    // unique_ptr does not move the object.
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(std::move(owned));
    } else {
        scene_.roots.push_back(std::move(owned));
    }

    // nlohmann::json hands out keys in sorted order, not file order, so "children" is handled
    // before "components". Nothing here may depend on the order in which the file lists them.
    for (const auto& [key, value] : j.items()) {
        auto scope = ctx.Push(key);
        // Read and checked above; the empty branch keeps it from being reported as unknown.
        if (key == "name") {
        } else if (key == "tag") {
            FieldTraits<std::string>::Load(o->tag, value, ctx);
        } else if (key == "layer") {
            int layer = 0;
            if (FieldTraits<int>::Load(layer, value, ctx)) {
                if (layer < 0 || layer > 31)
                    ctx.Fail("layer " + std::to_string(layer) + " out of range 0..31");
                o->layer = layer;
            }
        } else if (key == "active") {
            bool active = true;
            if (FieldTraits<bool>::Load(active, value, ctx)) o->SetActive(active);
        } else if (key == "transform") {
            if (!value.is_object()) {
                ctx.Fail("expected an object with position, rotation, scale");
                continue;
            }
            for (const auto& [tkey, tvalue] : value.items()) {
                auto ts = ctx.Push(tkey);
                Vec3 v;
                if (tkey == "position") {
                    if (FieldTraits<Vec3>::Load(v, tvalue, ctx)) o->SetLocalPosition(v);
                } else if (tkey == "rotation") {
                    if (FieldTraits<Vec3>::Load(v, tvalue, ctx)) o->SetLocalEulerAngles(v);
                } else if (tkey == "scale") {
                    if (FieldTraits<Vec3>::Load(v, tvalue, ctx)) o->SetLocalScale(v);
                } else {
                    ctx.Fail("unknown transform key (position, rotation, scale)");
                }
            }
        } else if (key == "components") {
            if (!value.is_array()) {
                ctx.Fail("expected a list of components");
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                auto cs = ctx.Push(i);
                const json& c = value[i];
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    ctx.Fail("a component is an object with a \"type\"");
                    continue;
                }
                AddComponent(*o, c["type"].get<std::string>(), c, true, ctx);
            }
        } else if (key == "children") {
            if (!value.is_array()) {
                ctx.Fail("expected a list of objects");
                continue;
            }
            // Names need to differ only among siblings, which is enough to keep each full path
            // unique.
            std::set<std::string> names;
            for (size_t i = 0; i < value.size(); ++i) {
                auto cs = ctx.Push(i);
                if (SceneObject* child = BuildObject(value[i], o, ctx))
                    if (!names.insert(child->Name()).second)
                        ctx.Fail("duplicate name \"" + child->Name() +
                                 "\" among the children of \"" + name + "\"");
            }
        } else if (const std::string* type = Registry::Get().ObjectKeyType(key)) {
            if (!value.is_object()) {
                ctx.Fail("expected an object");
                continue;
            }
            AddComponent(*o, *type, value, false, ctx);
        } else {
            ctx.Fail("unknown object key \"" + key + "\"");
        }
    }
    return o;
}

// Creates the component at once but only queues its fields. `typed` tells the two notations apart:
// an entry of "components" carries a "type" key, while a shorthand key on the object implies the
// type.
void SceneBuild::AddComponent(SceneObject& o, const std::string& typeName, const json& j,
                              bool typed, LoadContext& ctx) {
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type) {
        if (typed) {
            // Only the typed notation has a "type" key the error can point at; for a shorthand the
            // current path already ends at the key.
            auto s = ctx.Push("type");
            ctx.Fail("unknown component type \"" + typeName + "\"");
        } else {
            ctx.Fail("unknown component type \"" + typeName + "\"");
        }
        return;
    }
    if (!type->create) {
        ctx.Fail("component type \"" + typeName + "\" cannot be placed in a scene");
        return;
    }
    Component* c = o.AddComponentOfType(*type);
    // &j points into doc_, which therefore must not change until LoadFields has run. The path is
    // stored as text, because the scopes that make it up are gone by then.
    pending_.push_back({c, &j, ctx.Path(), typed});
}

void SceneBuild::LoadFields() {
    // All objects exist now, so references can point anywhere in the scene.
    for (const PendingFields& p : pending_) {
        const TypeInfo* type = p.component->Type();
        for (const auto& [key, value] : p.data->items()) {
            // In the shorthand notation "type" has no special meaning and is looked up as a field
            // like other keys.
            if (p.typed && key == "type") continue;
            std::string path = p.path + "/" + JsonPointerKey(key);
            // Handled ahead of the field lookup, so a component type cannot take over this key
            // with a field of its own.
            if (key == "enabled") { // every component may start switched off
                LoadContext fieldCtx(fileText_, errors_);
                auto base = fieldCtx.PushRaw(path);
                bool enabled = true;
                if (FieldTraits<bool>::Load(enabled, value, fieldCtx))
                    p.component->SetEnabled(enabled);
                continue;
            }
            const FieldInfo* field = type->FindField(key);
            if (!field) {
                errors_.push_back(
                    {fileText_, path, "type " + type->name + " has no field \"" + key + "\""});
                continue;
            }
            // References inside the value are resolved by FindStaged, since the staged objects are
            // not in the world yet.
            LoadContext fieldCtx(fileText_, errors_,
                                 [this](std::string_view q) { return FindStaged(q); });
            fieldCtx.SetServices(&world_.GetServices());
            auto base = fieldCtx.PushRaw(path);
            field->load(*p.component, value, fieldCtx);
        }
    }
    pending_.clear();
}

} // namespace sneak
