#pragma once

#include "game/core/Manager.hpp"
#include "game/sequences/UpdateOptimizer.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/RichText.hpp"
#include "platform/ui/Text.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace sneak::game {

class GameManager1;
class Strings;

// The screens of the scripted-sequence scene: objective, controls fade in and out of
// focus mode, mission panels, pause, help sentences, tips and scene loads.
class UIManager1 : public Component, public Manager<UIManager1>, public IUpdateOptimizer {
public:
    bool InitFromGameManager = true;
    Ref<CanvasGroup> ControlsGroup;
    Ref<CanvasGroup> HUDIndicatorGroup;
    Ref<RichText> RewardCoinsTxt;
    Ref<RichText> MissionRewardTxt;
    Ref<SceneObject> MissionCompletePanel;
    Ref<SceneObject> MissionFailedPanel;
    Ref<SceneObject> TaskCompletePnl;
    Ref<SceneObject> Loading;
    Ref<SceneObject> infoPanel;
    Ref<Text> infoText;
    Ref<SceneObject> pausePanel;
    std::vector<std::string> LevelObjectives;
    Ref<Text> LevelObjectiveText;
    int32_t CurrentLevel = 0;
    Ref<SceneObject> tipPanel;
    // Shown by Next after the last mission instead of a reload past the end.
    Ref<SceneObject> AllMissionsDonePanel;

    // The stored HUD while it lives; otherwise the first active one in the scene.
    static UIManager1* Instance(const World& world);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFirstFrame() override;

    void Init();
    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override;

    void MissionComplete();
    void MissionFailed();
    void Focus(bool focus);
    void LoadScene(std::string str);

    void Restart();
    void Next();
    void Homet();
    void ShowAd();
    void pause();
    void resume();
    void HelpSentence(Strings* str);
    void okTextRemove();
    void CallTipMethod();
    void TimeStop();
    void tip();
    void tipOff();

    static void Reflect(TypeBuilder<UIManager1>& t);

private:
    void HudFader();
    Routine TypeSentence(std::string sentence);
    static float BoolFloat(bool Value, float PositiveValue, float NegativeValue);

    Ref<GameManager1> gameManager;
    bool isFocus = false;
};

} // namespace sneak::game
