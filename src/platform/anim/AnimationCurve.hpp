#pragma once

#include "platform/reflect/FieldTraits.hpp"

#include <vector>

namespace sneak {

// A float over time: keys joined by straight lines, held flat before the first key
// and after the last. Data form: [[time, value], ...] with times in rising order.
class AnimationCurve {
public:
    struct Key {
        float time = 0;
        float value = 0;
    };

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Key> keys) : keys_(std::move(keys)) {}

    bool Empty() const { return keys_.empty(); }
    const std::vector<Key>& Keys() const { return keys_; }
    float Evaluate(float time) const;

private:
    std::vector<Key> keys_;
};

template <>
struct FieldTraits<AnimationCurve> {
    static const char* Kind() { return "curve"; }
    static bool Load(AnimationCurve& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const AnimationCurve& v, std::string& out);
};

} // namespace sneak
