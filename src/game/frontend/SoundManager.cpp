#include "game/frontend/SoundManager.hpp"

#include "game/core/Keys.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/World.hpp"
#include "platform/store/Store.hpp"
#include "platform/widgets/SoundButton.hpp"

#include <cmath>

namespace sneak::game {

void SoundManager::OnFirstFrame() {
    m_soundSlider = GetComponent<Slider>();
    // Restoring the setting runs none of the handlers that would store it again.
    if (Slider* slider = m_soundSlider.Get()) {
        if (const Store* store = Service<Store>())
            slider->SetValueQuietly(float(store->GetInt(Keys::SoundOn)));
        // A setting stored as off must stay silent after a restart, not only after the
        // slider next moves.
        if (AudioSystem* audio = Service<AudioSystem>()) audio->SetListenerVolume(slider->Value());
    } else
        Log::Error("SoundManager: no Slider on \"" + Object().Name() + "\"");
    m_soundButton = GetWorld().Find("SoundButton/Button");
}

void SoundManager::SwitchSound() {
    Slider* slider = m_soundSlider.Get();
    if (!slider) {
        Log::Error("SoundManager.SwitchSound: no Slider on \"" + Object().Name() + "\"");
        return;
    }
    const float value = slider->Value();
    if (AudioSystem* audio = Service<AudioSystem>()) audio->SetListenerVolume(value);
    if (Store* store = Service<Store>()) store->SetInt(Keys::SoundOn, int(std::trunc(value)));
    if (SceneObject* button = m_soundButton.Get())
        if (SoundButton* widget = button->GetComponent<SoundButton>()) {
            widget->ToggleSprite();
            // The picture follows the sound, whatever it showed before.
            if (widget->isOn != (value >= 1)) widget->ToggleSprite();
        }
}

void SoundManager::ToggleSound() {
    if (Slider* slider = m_soundSlider.Get())
        slider->SetValue(slider->Value() >= 1 ? 0.0f : 1.0f);
    else
        Log::Error("SoundManager.ToggleSound: no Slider on \"" + Object().Name() + "\"");
}

} // namespace sneak::game
