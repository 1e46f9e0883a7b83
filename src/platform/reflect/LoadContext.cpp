/*
 * Tracks the JSON pointer of the value being read and stamps it on faults. Each push returns a
 * Scope that cuts the path back to its earlier length, so scopes must end in reverse order.
 */
#include "platform/reflect/LoadContext.hpp"

#include "platform/reflect/JsonFile.hpp"

namespace sneak {

bool LoadContext::Fail(std::string reason) {
    errors_.push_back({file_, path_, std::move(reason)});
    return false;
}

LoadContext::Scope LoadContext::Push(std::string_view key) {
    size_t keep = path_.size();
    path_ += '/';
    path_ += JsonPointerKey(key);
    return Scope(*this, keep);
}

LoadContext::Scope LoadContext::Push(size_t index) {
    size_t keep = path_.size();
    path_ += '/';
    path_ += std::to_string(index);
    return Scope(*this, keep);
}

LoadContext::Scope LoadContext::PushRaw(std::string_view pointer) {
    // Added as it stands, with no slash or escaping.
    size_t keep = path_.size();
    path_ += pointer;
    return Scope(*this, keep);
}

} // namespace sneak
