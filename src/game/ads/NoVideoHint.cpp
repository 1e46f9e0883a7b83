/*
 * Polls the ad service and switches the hint object, counting a missing service as no video ready.
 */
#include "game/ads/NoVideoHint.hpp"

#include "game/ads/MonetisationScript.hpp"

namespace sneak::game {

void NoVideoHint::Refresh() {
    SceneObject* button = hint.Get();
    if (!button) return;
    const MonetisationScript* ads = MonetisationScript::instance.Get();
    const bool ready = ads && ads->RewardedVideoReady();
    // Equal values mean the hint is in the wrong state; otherwise nothing is written.
    if (button->ActiveSelf() == ready) button->SetActive(!ready);
}

} // namespace sneak::game
