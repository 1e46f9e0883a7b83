#pragma once

#include "platform/widgets/SoundKeys.hpp"

#include <string>
#include <string_view>

namespace sneak::game {

// Every key of the persistent store. Values are integers; an absent key reads 0.
namespace Keys {
inline constexpr std::string_view SelectedLevelNumber = "SelectedLevelNumber";
inline constexpr std::string_view TotalUnlockedLevels = "TotalUnlockedLevels";
inline constexpr std::string_view Once = "Once";
inline constexpr std::string_view PlayerCash = "PlayerCash";
inline constexpr std::string_view SoundOn = kSoundOnKey; // the widget pack's own
inline constexpr std::string_view MusicOn = kMusicOnKey;
inline constexpr std::string_view Activity = "Activity";
// The highest mission ever reached: only ever raised, so replaying an earlier
// mission (which lowers "Activity") keeps the later ones open.
inline constexpr std::string_view ActivityReached = "ActivityReached";
inline constexpr std::string_view Pos = "pos";
inline constexpr std::string_view CurrentLevel = "CurrentLevel";

// Zombie-mode completion marker for level n-1: "Level" followed by n.
inline std::string Level(int n) {
    return "Level" + std::to_string(n);
}
} // namespace Keys

inline constexpr int kPrankLevelCount = 10;

} // namespace sneak::game
