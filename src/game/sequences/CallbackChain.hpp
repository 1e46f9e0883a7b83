#pragma once

#include "platform/log/Log.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/FieldTraits.hpp"
#include "platform/reflect/LoadContext.hpp"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace sneak::game {

// One entry of a chain: a component and one of its operations without arguments.
struct ChainEntry {
    using Operation = void (Component::*)();

    Ref<Component> target;
    Operation op = nullptr;
    const char* name = ""; // the operation's name, for scripts and error lines

    template <class T>
    requires std::is_base_of_v<Component, T>
    static ChainEntry Of(T* component, void (T::*fn)(), const char* name) {
        return {Ref<Component>(component), static_cast<Operation>(fn), name};
    }

    bool operator==(const ChainEntry& o) const {
        return target.Get() == o.target.Get() && op == o.op;
    }
};

// An ordered list of entries kept as a value: adding or removing builds a new list and
// leaves the old one alone, so a pass that is running keeps the list it started with.
// The empty chain holds no list at all.
class CallbackChain {
public:
    CallbackChain() = default;

    bool Empty() const { return !entries_; }
    size_t Size() const { return entries_ ? entries_->size() : 0; }
    const ChainEntry& At(size_t i) const { return (*entries_)[i]; }

    // c's entries followed by e; an entry already present is added again.
    friend CallbackChain operator+(const CallbackChain& c, const ChainEntry& e) {
        auto next = c.entries_ ? std::make_shared<std::vector<ChainEntry>>(*c.entries_)
                               : std::make_shared<std::vector<ChainEntry>>();
        next->push_back(e);
        return CallbackChain(std::move(next));
    }

    // c without the last entry equal to e; c itself when there is none.
    friend CallbackChain operator-(const CallbackChain& c, const ChainEntry& e) {
        if (!c.entries_) return c;
        const auto& list = *c.entries_;
        for (size_t i = list.size(); i-- > 0;) {
            if (!(list[i] == e)) continue;
            if (list.size() == 1) return CallbackChain();
            auto next = std::make_shared<std::vector<ChainEntry>>(list);
            next->erase(next->begin() + std::ptrdiff_t(i));
            return CallbackChain(std::move(next));
        }
        return c;
    }

    // Runs every entry of the chain as it is now, first added first. An entry whose
    // component is gone ends the pass with an error line; the next pass starts over.
    void Invoke(const char* chainName) const {
        const std::shared_ptr<const std::vector<ChainEntry>> snapshot = entries_;
        if (!snapshot) return;
        for (const ChainEntry& e : *snapshot) {
            Component* c = e.target.Get();
            if (!c) {
                Log::Error(std::string(chainName) + ": an entry's component is gone; pass ended");
                return;
            }
            (c->*e.op)();
        }
    }

private:
    explicit CallbackChain(std::shared_ptr<const std::vector<ChainEntry>> entries)
        : entries_(std::move(entries)) {}

    std::shared_ptr<const std::vector<ChainEntry>> entries_;
};

} // namespace sneak::game

namespace sneak {

// Chains are built at run time: scene data cannot set one, scripts can read one as
// "[Path:Type.Op, ...]".
template <>
struct FieldTraits<game::CallbackChain> {
    static const char* Kind() { return "callback chain"; }
    static bool Load(game::CallbackChain&, const nlohmann::json&, LoadContext& ctx) {
        return ctx.Fail("a callback chain is filled at run time, not by scene data");
    }
    static void Format(const game::CallbackChain& v, std::string& out) {
        out += '[';
        for (size_t i = 0; i < v.Size(); ++i) {
            const game::ChainEntry& e = v.At(i);
            if (i) out += ", ";
            if (const Component* c = e.target.Get())
                out += c->Object().Path() + ":" + std::string(c->TypeName()) + "." + e.name;
            else
                out += std::string("(gone).") + e.name;
        }
        out += ']';
    }
};

} // namespace sneak
