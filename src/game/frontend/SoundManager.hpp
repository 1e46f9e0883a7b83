#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Slider.hpp"

namespace sneak::game {

// Binds the menu's sound slider to the listener volume and "sound_on", and flips the
// sound button's picture when the slider moves.
class SoundManager : public Component {
public:
    void OnFirstFrame() override;
    void SwitchSound();

    static void Reflect(TypeBuilder<SoundManager>& t) {
        t.Op("SwitchSound", &SoundManager::SwitchSound);
    }

private:
    Ref<Slider> m_soundSlider;
    Ref<SceneObject> m_soundButton;
};

} // namespace sneak::game
