#pragma once

#include "platform/audio/AudioSource.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Text.hpp"

#include <string>
#include <vector>

namespace sneak::game {

// Tells a player why a locked entry of a list does not open: each entry's padlock is a
// button calling Explain with the entry's index, which plays the click and shows
// `reasons[index]` on `notice` for `showFor` seconds. Also shows other short notices
// (Say), such as where a link was opened.
class LockedNotice : public Component {
public:
    Ref<Text> notice;
    std::vector<std::string> reasons;
    Ref<AudioSource> clickSound; // else the menu hub's click
    float showFor = 3;

    void Explain(int entry);
    void Say(std::string text);
    void Hide();

    static void Reflect(TypeBuilder<LockedNotice>& t) {
        t.Field("notice", &LockedNotice::notice)
            .Field("reasons", &LockedNotice::reasons)
            .Field("clickSound", &LockedNotice::clickSound)
            .Field("showFor", &LockedNotice::showFor);
        t.Op("Explain", &LockedNotice::Explain)
            .Op("Say", &LockedNotice::Say)
            .Op("Hide", &LockedNotice::Hide);
    }
};

} // namespace sneak::game
