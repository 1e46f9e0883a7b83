#pragma once

namespace sneak {

// The store keys the widget pack owns; the game's menu writes the same ones.
inline constexpr const char* kSoundOnKey = "sound_on";
inline constexpr const char* kMusicOnKey = "music_on";

} // namespace sneak
