#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Image.hpp"
#include "platform/widgets/SoundKeys.hpp"

#include <string>

namespace sneak {

// The sound on/off button of the widget pack. It shows `onSprite` or `offSprite` on its
// image (the Image of its own object unless `image` names one). On its first frame it
// shows the on picture when "sound_on" holds 1, the off picture otherwise.
// - `ToggleSprite()` flips the flag and the picture only; other components call it when
//   they changed the setting themselves.
// - `Toggle()` is the button's own press (wire its click list to it): it flips like
//   ToggleSprite and stores the new state in "sound_on".
class SoundButton : public Component {
public:
    static constexpr const char* kSoundKey = kSoundOnKey;

    Ref<Image> image;
    std::string onSprite;
    std::string offSprite;
    bool isOn = false;

    void ToggleSprite();
    void Toggle();

    void OnCreate() override;
    void OnFirstFrame() override;

    static void Reflect(TypeBuilder<SoundButton>& t) {
        t.Field("image", &SoundButton::image)
            .Field("onSprite", &SoundButton::onSprite)
            .Field("offSprite", &SoundButton::offSprite)
            .Field("isOn", &SoundButton::isOn);
        t.Op("ToggleSprite", &SoundButton::ToggleSprite).Op("Toggle", &SoundButton::Toggle);
    }

private:
    void Show();
};

} // namespace sneak
