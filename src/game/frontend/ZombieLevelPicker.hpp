#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/Button.hpp"

#include <vector>

namespace sneak::game {

// The main menu's zombie level picker: level 0 is always open, level n+1 once zombie
// level n has been won ("Level" + (n+1) set). Choosing writes "CurrentLevel" and loads
// the zombie scene.
class ZombieLevelPicker : public Component {
public:
    Ref<SceneObject> picker_Panel;
    Ref<SceneObject> mainMenu_Panel;
    Ref<SceneObject> loadingPanel;
    std::vector<Ref<Button>> levels_BTN;

    void Open();
    void Close();
    void Refresh();
    void Choose(int levelIndex);
    bool IsOpen(int levelIndex) const;

    static void Reflect(TypeBuilder<ZombieLevelPicker>& t) {
        t.Field("picker_Panel", &ZombieLevelPicker::picker_Panel)
            .Field("mainMenu_Panel", &ZombieLevelPicker::mainMenu_Panel)
            .Field("loadingPanel", &ZombieLevelPicker::loadingPanel)
            .Field("levels_BTN", &ZombieLevelPicker::levels_BTN);
        t.Op("Open", &ZombieLevelPicker::Open)
            .Op("Close", &ZombieLevelPicker::Close)
            .Op("Refresh", &ZombieLevelPicker::Refresh)
            .Op("Choose", &ZombieLevelPicker::Choose);
    }
};

} // namespace sneak::game
