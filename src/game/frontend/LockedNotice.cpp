/*
 * Puts a short text on the label and takes it away after a delay; Explain picks the text by index
 * and shares Say with other components.
 */
#include "game/frontend/LockedNotice.hpp"

#include "game/frontend/SharedContentHandler.hpp"
#include "platform/log/Log.hpp"

namespace sneak::game {

void LockedNotice::Explain(int entry) {
    if (AudioSource* click = clickSound.Get())
        click->Play();
    else if (SharedContentHandler* hub = SharedContentHandler::instance.Get())
        hub->PlayClick();
    // The negative test comes first because a cast to size_t would turn -1 into a huge index.
    if (entry < 0 || size_t(entry) >= reasons.size()) {
        Log::Error("LockedNotice.Explain: no reason for entry " + std::to_string(entry));
        Say("This one is locked");
        return;
    }
    Say(reasons[size_t(entry)]);
}

void LockedNotice::Say(std::string text) {
    Text* label = notice.Get();
    if (!label) {
        Log::Error("LockedNotice: notice is not set");
        return;
    }
    label->SetText(std::move(text));
    label->Object().SetActive(true);
    // Drops the hide still pending from an earlier text. With showFor 3, a text shown 2 seconds
    // after another stays until second 5 instead of vanishing at second 3.
    CancelInvoke("Hide");
    // Unscaled would outlive a pause; a menu runs at time scale 1.
    Invoke("Hide", showFor);
}

void LockedNotice::Hide() {
    if (Text* label = notice.Get()) label->Object().SetActive(false);
}

} // namespace sneak::game
