#pragma once

#include "game/core/Manager.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/Text.hpp"

#include <string>

namespace sneak::game {

// The main menu's hub: panel switches, the cash label, the click sound, the more-games
// link, the erase-all switch, the free cursor and the rewarded-cash grant.
class SharedContentHandler : public Component, public Manager<SharedContentHandler> {
public:
    Ref<SceneObject> mainMenu_Panel;
    Ref<SceneObject> levelSelection_Panel;
    Ref<SceneObject> loadingPanel;
    int rewarded_Video_Cash = 0;
    Ref<Text> playerCash;
    Ref<AudioSource> buttonAudioSource;
    std::string moreGamesLink;
    bool deletePlayerPrefs = false;

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    void Go_To_LevelSelection_From_MainMenu();
    void Go_To_MainMenu_From_LevelSelection();
    void Go_To_GamePlay_From_LevelSelection();
    void Rewarded_Video_Show();
    // Shaped as an event handler (its sender and arguments are ignored); nothing
    // subscribes it.
    void RewardedVideoCash();
    void PlayClick();

    static void Reflect(TypeBuilder<SharedContentHandler>& t);

private:
    void GrantRewardedCash();
    Routine Wait();
};

} // namespace sneak::game
