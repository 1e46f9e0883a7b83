/*
 * Registers the marker's single flag for reflection under the name WinPanel.
 */
#include "game/ads/WinLoseAd.hpp"

namespace sneak::game {

void WinLoseAd::Reflect(TypeBuilder<WinLoseAd>& t) {
    t.Field("WinPanel", &WinLoseAd::WinPanel);
}

} // namespace sneak::game
