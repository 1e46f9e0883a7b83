#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/Text.hpp"

#include <string>
#include <vector>

namespace sneak::game {

// One play of the zombie mode: sets up the stored level, counts its time down, serves
// the pause, resume, restart, next and menu buttons, and shows the win and lose screens.
class ZombieManager : public Component, public Manager<ZombieManager> {
public:
    Ref<SceneObject> Env;
    Ref<SceneObject> Player;
    Ref<SceneObject> PauseMenu;
    Ref<SceneObject> YouWin;
    Ref<SceneObject> YouLose;
    Ref<SceneObject> ExitDialog;
    Ref<SceneObject> FPS_Controls;
    Ref<SceneObject> Pausebtn;
    Ref<SceneObject> TimeImage;
    Ref<SceneObject> loading;
    Ref<Text> LoadingText;
    Ref<SceneObject> Levels;
    int CurrentLevel = 0;
    Ref<SceneObject> PlayerSpawnPositions;
    std::vector<int> LevelTimings;
    int TotalTime = 0;
    bool TimeRunning = false;
    Ref<Text> TimeText;
    std::vector<std::string> LevelObjectives;
    Ref<Text> LevelObjectiveText;
    Ref<Text> LongObjectiveText;
    std::vector<std::string> LongObjectiveArray;
    Ref<SceneObject> LoseSound;
    Ref<SceneObject> LoseCam;
    Ref<SceneObject> timemY;
    // The lose screen's two wordings: caught by a zombie, or the clock ran out.
    Ref<SceneObject> CaughtMessage;
    Ref<SceneObject> TimeOverMessage;

    void OnCreate() override;

    void levelcomplete();
    void GameLose();
    void PauseButton();
    void Resume();
    void Restart();
    void Next();
    void Menu();
    void YesExitToMenu();
    void NoToMenu();
    void BtnSFX() {}
    void StartTime() {}

    bool IsLost() const { return gameLose; }

    static void Reflect(TypeBuilder<ZombieManager>& t);

private:
    Routine levelcomplete_CO();
    Routine GameLose_CO(bool timeOver);
    Routine Time_CO();
    Routine Loading(std::string levelName);
    void StartLoading(std::string levelName);

    bool gameLose = false;
    bool losing_ = false;            // a lose routine has started; the first one names the cause
    bool timeOver_ = false;          // the clock, not a zombie, ended the night
    Ref<SceneObject> coveredByExit_; // the screen the exit question hides
};

} // namespace sneak::game
