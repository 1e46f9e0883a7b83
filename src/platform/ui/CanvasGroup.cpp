#include "platform/ui/CanvasGroup.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/FieldTraits.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

void CanvasGroup::SetAlpha(float value) {
    alpha = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

void CanvasGroup::OnCreate() {
    // Data may say anything; a group outside 0..1 is a fault worth seeing.
    if (!(alpha >= 0 && alpha <= 1)) {
        float given = alpha;
        SetAlpha(alpha);
        Log::Error("CanvasGroup @" + Object().Path() + ": alpha " + FormatFloat(given) +
                   " is outside 0..1, using " + FormatFloat(alpha));
    }
}

} // namespace sneak
