#include "platform/ui/Slider.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/ui/Ui.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

namespace {
// Why a range cannot hold a slider's value, or null when it can.
const char* RangeFault(float minValue, float maxValue, bool whole) {
    if (!std::isfinite(minValue) || !std::isfinite(maxValue)) return "is not finite";
    if (minValue > maxValue) return "runs backwards";
    if (whole && std::ceil(minValue) > std::floor(maxValue)) return "holds no whole number";
    return nullptr;
}
} // namespace

float Slider::Conform(float value) const {
    float v = std::clamp(value, minValue_, maxValue_);
    // The range was checked to hold a whole number whenever whole numbers are on.
    if (wholeNumbers_) v = std::clamp(std::round(v), std::ceil(minValue_), std::floor(maxValue_));
    return v;
}

void Slider::Apply(float value, bool notify) {
    if (std::isnan(value)) {
        Log::Error("Slider @" + Object().Path() + ": value is not a number, left at " +
                   FormatFloat(value_));
        return;
    }
    float v = Conform(value);
    if (v == value_) return;
    value_ = v;
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float value) {
    Apply(value, true);
}

void Slider::SetValueQuietly(float value) {
    Apply(value, false);
}

void Slider::SetRange(float minValue, float maxValue) {
    if (const char* fault = RangeFault(minValue, maxValue, wholeNumbers_)) {
        Log::Error("Slider @" + Object().Path() + ": range " + FormatFloat(minValue) + ".." +
                   FormatFloat(maxValue) + " " + fault + ", kept " + FormatFloat(minValue_) + ".." +
                   FormatFloat(maxValue_));
        return;
    }
    minValue_ = minValue;
    maxValue_ = maxValue;
    Apply(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    if (const char* fault = RangeFault(minValue_, maxValue_, whole)) {
        Log::Error("Slider @" + Object().Path() + ": range " + FormatFloat(minValue_) + ".." +
                   FormatFloat(maxValue_) + " " + fault + ", whole numbers left off");
        return;
    }
    wholeNumbers_ = whole;
    Apply(value_, true);
}

float Slider::NormalizedValue() const {
    float span = maxValue_ - minValue_;
    return span > 0 ? (value_ - minValue_) / span : 0.0f;
}

bool Slider::Interactive() const {
    return interactable && IsActiveAndEnabled() && Ui::GroupsLetPointerThrough(Object());
}

bool Slider::SetValueFromPointer(float value) {
    if (!Interactive()) return false;
    SetValue(value);
    return true;
}

void Slider::OnCreate() {
    // The data gave the starting state: a range that cannot hold a value is a fault, a
    // value outside the range is brought inside quietly, as any later set would be.
    if (const char* fault = RangeFault(minValue_, maxValue_, wholeNumbers_)) {
        Log::Error("Slider @" + Object().Path() + ": range " + FormatFloat(minValue_) + ".." +
                   FormatFloat(maxValue_) + " " + fault + ", using 0..1");
        minValue_ = 0;
        maxValue_ = 1;
    }
    if (std::isnan(value_)) value_ = minValue_;
    value_ = Conform(value_);
}

} // namespace sneak
