#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Button.hpp"

#include <vector>

namespace sneak::game {

// The prank mode's level selector: one button per level, enabled up to the number of
// unlocked levels; a locked button is disabled and shows its first child, the lock.
class LevelSelection : public Component, public Manager<LevelSelection> {
public:
    std::vector<Ref<Button>> levels_BTN;

    void OnFirstFrame() override;
    void Initialization();
    void Level_Selected(int levelNum);
    void Back();

    static void Reflect(TypeBuilder<LevelSelection>& t) {
        t.Field("levels_BTN", &LevelSelection::levels_BTN);
        t.Op("Level_Selected", &LevelSelection::Level_Selected).Op("Back", &LevelSelection::Back);
    }
};

// Shows the fallback interstitial directly, as both selectors do on a choice.
void ShowFallbackInterstitial(const char* caller);

} // namespace sneak::game
