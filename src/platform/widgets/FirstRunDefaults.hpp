#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/widgets/SoundKeys.hpp"

namespace sneak {

// Sets the widget pack's settings to "on" the first time the game runs: writes 1 to
// "music_on" and "sound_on" when they are absent and leaves present values alone. It
// does so when created, so components reading the keys on their first frame see them.
class FirstRunDefaults : public Component {
public:
    static constexpr const char* kMusicKey = kMusicOnKey;
    static constexpr const char* kSoundKey = kSoundOnKey;

    void OnCreate() override;

    static void Reflect(TypeBuilder<FirstRunDefaults>&) {}
};

} // namespace sneak
