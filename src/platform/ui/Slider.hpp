#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/FloatCallbackList.hpp"

namespace sneak {

// A horizontal slider over [minValue, maxValue]; with whole numbers every value is
// rounded to the nearest integer. Setting a new value tells `onValueChanged` (with the
// value) unless it is set quietly, as when restoring a saved setting should not run the
// handlers that save it; setting the value it already has tells nobody.
// The pointer moves it only while it is interactable, enabled, shown and not held off
// by a canvas group; code can always set it.
class Slider : public Component {
public:
    bool interactable = true;
    FloatCallbackList onValueChanged;

    float Value() const { return value_; }
    float MinValue() const { return minValue_; }
    float MaxValue() const { return maxValue_; }
    bool WholeNumbers() const { return wholeNumbers_; }

    void SetValue(float value);
    void SetValueQuietly(float value);
    // Keeps the value inside the new range (telling the list when that moves it).
    void SetRange(float minValue, float maxValue);
    void SetWholeNumbers(bool whole);
    // The value as a fraction of the range, 0..1 (0 for an empty range).
    float NormalizedValue() const;

    // What the pointer does; false when it may not.
    bool SetValueFromPointer(float value);
    bool Interactive() const;

    void OnCreate() override;

    static void Reflect(TypeBuilder<Slider>& t) {
        t.Field("value", &Slider::value_)
            .Field("minValue", &Slider::minValue_)
            .Field("maxValue", &Slider::maxValue_)
            .Field("wholeNumbers", &Slider::wholeNumbers_)
            .Field("interactable", &Slider::interactable)
            .Field("onValueChanged", &Slider::onValueChanged);
        t.Op("SetValue", &Slider::SetValue)
            .Op("SetValueQuietly", &Slider::SetValueQuietly)
            .Op("SetWholeNumbers", &Slider::SetWholeNumbers)
            .Op("SetEnabled", &Slider::SetEnabled);
    }

private:
    float Conform(float value) const;
    void Apply(float value, bool notify);

    float value_ = 0;
    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
};

} // namespace sneak
