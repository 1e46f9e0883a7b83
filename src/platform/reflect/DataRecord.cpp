/*
 * Reads the named fields of one JSON object, then faults the keys that no read asked for. Take()
 * notes each key before looking it up, so Finish() must come after the last read, or valid keys
 * would be reported as unknown.
 */
#include "platform/reflect/DataRecord.hpp"

#include <algorithm>

namespace sneak {

DataRecord::DataRecord(const nlohmann::json& j, LoadContext& ctx, std::string what)
    : j_(j), ctx_(ctx), what_(std::move(what)), errorsAtStart_(ctx.ErrorCount()) {
    if (!j_.is_object()) ctx_.Fail("expected " + what_ + " (an object), got " + JsonTypeName(j_));
}

// A value that is no object gives null without a second fault, since the constructor has reported
// it.
const nlohmann::json* DataRecord::Take(std::string_view key, bool required) {
    if (std::find(asked_.begin(), asked_.end(), key) == asked_.end()) asked_.emplace_back(key);
    if (!j_.is_object()) return nullptr;
    auto it = j_.find(key);
    if (it == j_.end()) {
        if (required) ctx_.Fail(what_ + " needs \"" + std::string(key) + "\"");
        return nullptr;
    }
    return &*it;
}

bool DataRecord::Finish() {
    if (j_.is_object()) {
        std::string known;
        for (const std::string& k : asked_)
            known += (known.empty() ? "" : ", ") + k;
        for (const auto& [key, value] : j_.items()) {
            if (std::find(asked_.begin(), asked_.end(), key) != asked_.end()) continue;
            auto scope = ctx_.Push(key);
            ctx_.Fail("unknown key \"" + key + "\" in " + what_ + " (one of " + known + ")");
        }
    }
    // Faults from nested reads count too, since they land in the same context's error list.
    return ctx_.ErrorCount() == errorsAtStart_;
}

} // namespace sneak
