#pragma once

#include <string_view>

namespace sneak::game {

// Scene names as the scene list holds them. GamePlay and GamePlay_Copy sit at build
// indices 2 and 3: the ad service tells the two modes apart by them.
namespace Scenes {
inline constexpr std::string_view Splash = "Splash";
inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view GamePlay = "GamePlay";
inline constexpr std::string_view GamePlayCopy = "GamePlay_Copy";
inline constexpr std::string_view LevelSelection = "LevelSelection";
inline constexpr std::string_view Zombie = "Zombie";

inline constexpr int kGamePlayIndex = 2;
inline constexpr int kGamePlayCopyIndex = 3;
} // namespace Scenes

} // namespace sneak::game
