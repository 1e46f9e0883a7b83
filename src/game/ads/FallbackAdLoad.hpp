#pragma once

#include "platform/ads/AdsNetworks.hpp"
#include "platform/object/Component.hpp"

#include <string>
#include <utility>

namespace sneak::game {

// Loads `unitId` on the fallback network for a fallback ad unit; the outcome reaches
// the unit's OnAdLoaded / OnAdFailedToLoad while it lives, and nothing once it is gone.
template <class Unit>
void LoadFallbackAd(Unit* unit, const std::string& unitId) {
    Ref<Unit> self = unit;
    ads::LoadListener listener;
    listener.onLoaded = [self](const std::string& id) {
        if (Unit* s = self.Get()) s->OnAdLoaded(id);
    };
    listener.onFailed = [self](const std::string& id, ads::LoadError e, const std::string& m) {
        if (Unit* s = self.Get()) s->OnAdFailedToLoad(id, std::string(ads::Name(e)), m);
    };
    if (ads::AdsSystem* system = unit->template Service<ads::AdsSystem>())
        system->Fallback().Load(unitId, std::move(listener));
}

} // namespace sneak::game
