#include "platform/reflect/LoadContext.hpp"

namespace sneak {

bool LoadContext::Fail(std::string reason) {
    errors_.push_back({file_, path_, std::move(reason)});
    return false;
}

LoadContext::Scope LoadContext::Push(std::string_view key) {
    size_t keep = path_.size();
    path_ += '/';
    // JSON pointer escaping keeps the path exact for keys with '/' or '~'.
    for (char c : key) {
        if (c == '~')
            path_ += "~0";
        else if (c == '/')
            path_ += "~1";
        else
            path_ += c;
    }
    return Scope(*this, keep);
}

LoadContext::Scope LoadContext::Push(size_t index) {
    size_t keep = path_.size();
    path_ += '/';
    path_ += std::to_string(index);
    return Scope(*this, keep);
}

LoadContext::Scope LoadContext::PushRaw(std::string_view pointer) {
    size_t keep = path_.size();
    path_ += pointer;
    return Scope(*this, keep);
}

} // namespace sneak
