#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Slider.hpp"

namespace sneak::game {

// Binds the menu's sound switch (a slider of whole numbers: 0 off, 1 on) to the listener
// volume and "sound_on", and keeps the sound button's picture on the state. Clicking the
// speaker toggles the slider (ToggleSound), which goes the same way as a drag.
class SoundManager : public Component {
public:
    void OnFirstFrame() override;
    void SwitchSound();
    void ToggleSound();

    static void Reflect(TypeBuilder<SoundManager>& t) {
        t.Op("SwitchSound", &SoundManager::SwitchSound)
            .Op("ToggleSound", &SoundManager::ToggleSound);
    }

private:
    Ref<Slider> m_soundSlider;
    Ref<SceneObject> m_soundButton;
};

} // namespace sneak::game
