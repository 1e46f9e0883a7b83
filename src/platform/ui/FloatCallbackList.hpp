#pragma once

#include "platform/object/CallbackList.hpp"

#include <functional>
#include <vector>

namespace sneak {

// A callback list that passes on a float, such as a slider's new value. Written in data
// like any callback list; an entry that calls an operation taking a float and gives no
// "arg" receives the value, every other entry runs with its own argument as usual:
//   [ { "target": "@Menu/Sound:SoundManager", "call": "SwitchSound" },
//     { "target": "@Menu/Volume:Text", "call": "SetText", "arg": "changed" },
//     { "target": "@Menu/Fader:CanvasGroup", "call": "SetAlpha" } ]
class FloatCallbackList {
public:
    void Invoke(float value) const;
    void AddListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Clear() {
        list_.Clear();
        passesValue_.clear();
        listeners_.clear();
    }
    size_t Size() const { return list_.Entries().size() + listeners_.size(); }
    bool Empty() const { return Size() == 0; }
    const CallbackList& Entries() const { return list_; }
    // Whether entry i receives the value.
    bool PassesValue(size_t i) const { return i < passesValue_.size() && passesValue_[i]; }

private:
    friend struct FieldTraits<FloatCallbackList>;
    CallbackList list_;
    std::vector<bool> passesValue_;
    std::vector<std::function<void(float)>> listeners_;
};

template <>
struct FieldTraits<FloatCallbackList> {
    static const char* Kind() { return "callbacks"; }
    static bool Load(FloatCallbackList& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const FloatCallbackList& v, std::string& out);
};

} // namespace sneak
