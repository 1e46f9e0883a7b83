#include "platform/ui/FloatCallbackList.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

void FloatCallbackList::Invoke(float value) const {
    // Indexed walk: a callback may add listeners to this very list.
    const auto& entries = list_.Entries();
    for (size_t i = 0; i < entries.size(); ++i)
        CallbackList::CallEntry(entries[i], PassesValue(i) ? Value(value) : entries[i].arg);
    for (size_t i = 0; i < listeners_.size(); ++i) {
        auto fn = listeners_[i]; // a copy: the listener may clear the list
        fn(value);
    }
}

namespace {

// The entry calls an operation that has a float overload and none without an argument,
// and gives no argument of its own: it is meant to receive the value.
bool WantsValue(const nlohmann::json& e, LoadContext& ctx) {
    if (!e.is_object() || e.contains("arg")) return false;
    auto target = e.find("target");
    auto call = e.find("call");
    if (target == e.end() || call == e.end() || !target->is_string() || !call->is_string())
        return false;
    const std::string& t = target->get_ref<const std::string&>();
    if (t.find(':') == std::string::npos) return false;
    // A look only: the real load below reports every fault once.
    size_t keep = ctx.ErrorCount();
    Component* c = ctx.ResolveComponent(t, nullptr, nullptr);
    ctx.Errors().resize(keep);
    if (!c || !c->Type()) return false;
    const std::string& op = call->get_ref<const std::string&>();
    return c->Type()->FindOp(op, ArgKind::Float) && !c->Type()->FindOp(op, ArgKind::None);
}

} // namespace

bool FieldTraits<FloatCallbackList>::Load(FloatCallbackList& out, const nlohmann::json& j,
                                          LoadContext& ctx) {
    out.Clear();
    if (!j.is_array()) return ctx.Fail("expected a list of callbacks, got " + JsonTypeName(j));
    // Entries that receive the value are loaded with a stand-in argument of the right
    // kind, so they go through the same checks as every other callback.
    nlohmann::json data = j;
    std::vector<bool> passes(j.size(), false);
    for (size_t i = 0; i < data.size(); ++i)
        if (WantsValue(data[i], ctx)) {
            passes[i] = true;
            data[i]["arg"] = 0.0;
        }
    if (!FieldTraits<CallbackList>::Load(out.list_, data, ctx)) return false;
    out.passesValue_ = std::move(passes);
    return true;
}

void FieldTraits<FloatCallbackList>::Format(const FloatCallbackList& v, std::string& out) {
    FieldTraits<CallbackList>::Format(v.list_, out);
}

} // namespace sneak
