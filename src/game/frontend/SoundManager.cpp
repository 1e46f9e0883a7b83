#include "game/frontend/SoundManager.hpp"

#include "game/core/Keys.hpp"
#include "platform/app/Engine.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/widgets/SoundButton.hpp"

#include <cmath>

namespace sneak::game {

void SoundManager::OnFirstFrame() {
    m_soundSlider = GetComponent<Slider>();
    // Restoring the setting runs none of the handlers that would store it again.
    if (Slider* slider = m_soundSlider.Get())
        slider->SetValueQuietly(float(Engine::Get().GetStore().GetInt(Keys::SoundOn)));
    else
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
    Engine::Get().GetStore().SetInt(Keys::SoundOn, int(std::trunc(value)));
    if (SceneObject* button = m_soundButton.Get())
        if (SoundButton* widget = button->GetComponent<SoundButton>()) widget->ToggleSprite();
}

} // namespace sneak::game
