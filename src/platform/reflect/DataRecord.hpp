#pragma once

#include "platform/reflect/FieldTraits.hpp"
#include "platform/reflect/LoadContext.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace sneak {

// Reads a JSON object whose keys are the named fields of a record (a state, a track, a
// blend). Every key it is asked for is remembered, so Finish() can report the keys
// nobody asked for, with the list of the ones that exist.
class DataRecord {
public:
    // `what` names the record in messages ("a state", "an activation track").
    DataRecord(const nlohmann::json& j, LoadContext& ctx, std::string what);

    bool IsObject() const { return j_.is_object(); }

    // The value under `key`, or null when absent (a fault if `required`).
    const nlohmann::json* Take(std::string_view key, bool required = false);

    // Reads `key` with the field type's own reader; absent keys leave `out` alone.
    template <class T>
    bool Read(std::string_view key, T& out, bool required = false) {
        const nlohmann::json* v = Take(key, required);
        if (!v) return !required;
        auto scope = ctx_.Push(key);
        return FieldTraits<T>::Load(out, *v, ctx_);
    }

    // Reports every key that was not asked for; true when the record had no fault.
    bool Finish();

    LoadContext& Context() { return ctx_; }

private:
    const nlohmann::json& j_;
    LoadContext& ctx_;
    std::string what_;
    std::vector<std::string> asked_;
    size_t errorsAtStart_;
};

} // namespace sneak
