#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/Image.hpp"

#include <string>
#include <vector>

namespace sneak::game {

// The scripted-sequence mode's selector: five entries unlocked up to the highest
// mission reached ("Activity" or "ActivityReached", whichever is larger); an entry is
// locked by its button's interactable state and a separate lock image.
class level : public Component {
public:
    std::vector<Ref<SceneObject>> Levels;
    std::vector<Ref<Image>> lockImage;
    Ref<SceneObject> loading;
    Ref<SceneObject> Event_System;

    void OnFirstFrame() override;
    void Unlocker();
    void Back();
    void Select_Level() { Select(0); }
    void Select_Level1() { Select(1); }
    void Select_Level2() { Select(2); }
    void Select_Level3() { Select(3); }
    void Select_Level4() { Select(4); }

    static void Reflect(TypeBuilder<level>& t) {
        t.Field("Levels", &level::Levels)
            .Field("lockImage", &level::lockImage)
            .Field("loading", &level::loading)
            .Field("Event_System", &level::Event_System);
        t.Op("Unlocker", &level::Unlocker)
            .Op("Back", &level::Back)
            .Op("Select_Level", &level::Select_Level)
            .Op("Select_Level1", &level::Select_Level1)
            .Op("Select_Level2", &level::Select_Level2)
            .Op("Select_Level3", &level::Select_Level3)
            .Op("Select_Level4", &level::Select_Level4);
    }

private:
    void Select(int k);
    Routine LoadNewScene(std::string sceneName);
};

} // namespace sneak::game
