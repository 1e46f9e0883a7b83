#pragma once

#include "platform/reflect/FieldTraits.hpp"
#include "platform/reflect/Value.hpp"

#include <functional>
#include <string>
#include <vector>

namespace sneak {

struct OpInfo;
struct ObjectOpInfo;

// A list of calls wired in scene data (target, operation, argument), invoked in order,
// plus listeners added from code. An unset list does nothing.
class CallbackList {
public:
    struct Entry {
        Ref<Component> component; // target of an operation of a component type
        Ref<SceneObject> object;  // target of an operation on the object itself
        const OpInfo* op = nullptr;
        const ObjectOpInfo* objectOp = nullptr;
        Value arg;
        std::string label; // "@path:Type.Op", for faults at run time
    };

    void Invoke() const;
    // Calls one entry with `arg` (its own argument, or a value passed through); a target
    // that is gone is an error line.
    static void CallEntry(const Entry& e, const Value& arg);
    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Add(Entry e) { entries_.push_back(std::move(e)); }
    void Clear() {
        entries_.clear();
        listeners_.clear();
    }
    size_t Size() const { return entries_.size() + listeners_.size(); }
    bool Empty() const { return Size() == 0; }
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    std::vector<std::function<void()>> listeners_;
};

// Data form: [ { "target": "@UI/UIManager:UIManager", "call": "Pause", "arg": 1 } ].
// A target without ":Type" is the object itself (operation "SetActive").
template <>
struct FieldTraits<CallbackList> {
    static const char* Kind() { return "callbacks"; }
    static bool Load(CallbackList& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const CallbackList& v, std::string& out);
};

// Converts a data value to the argument an operation takes (numbers widen int to
// float); false with a reason when it does not fit.
bool ValueFromJson(const nlohmann::json& j, ArgKind kind, const TypeInfo* argType, Value& out,
                   LoadContext& ctx);

} // namespace sneak
