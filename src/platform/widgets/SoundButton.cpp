/*
 * Keeps an on/off flag, its picture and the stored setting in step: the first frame reads the
 * store, and each flip redraws through Show().
 */
#include "platform/widgets/SoundButton.hpp"

#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/store/Store.hpp"

namespace sneak {

void SoundButton::OnCreate() {
    if (!image) image = GetComponent<Image>();
    if (!image)
        Log::Error("SoundButton @" + Object().Path() +
                   ": no image to show the sound state on (give it an Image or set \"image\")");
}

void SoundButton::OnFirstFrame() {
    const Store* store = Service<Store>();
    // Replaces any loaded isOn; without a store the button starts off.
    isOn = store && store->GetInt(kSoundKey) == 1;
    Show();
}

void SoundButton::ToggleSprite() {
    isOn = !isOn;
    Show();
}

void SoundButton::Toggle() {
    ToggleSprite();
    // Runs after the flip, so the new state is what gets stored.
    if (Store* store = Service<Store>()) store->SetInt(kSoundKey, isOn ? 1 : 0);
}

void SoundButton::Show() {
    // A missing image was reported when the button was created; the flag still flips.
    if (Image* img = image.Get()) img->SetSprite(isOn ? onSprite : offSprite);
}

} // namespace sneak
