#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/timeline/TimelineAsset.hpp"
#include "platform/timeline/TimelinePlayer.hpp"
#include "platform/ui/Button.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace sneak::game {

// Positions in the timeline manager's list of cut scenes.
enum class Cutscene : int32_t { CamShow = 0, Door = 1 };

} // namespace sneak::game

namespace sneak {
template <>
struct EnumNames<game::Cutscene> {
    static constexpr std::array names = {"CamShow", "Door"};
};
} // namespace sneak

namespace sneak::game {

class TimelineHandler;

// Plays the scene's cut scenes, binds the skip button to the playing one, and puts the
// HUD in focus mode while a timeline plays.
class TimelineManager : public Component, public Manager<TimelineManager> {
public:
    bool InitFromGameManager = true;
    Ref<sneak::Button> SkipButton;
    Ref<TimelinePlayer> playableDirector;
    std::vector<Ref<TimelineAsset>> Custscens;
    game::Cutscene CurrentCutscene = game::Cutscene::CamShow;

    static TimelineManager* Instance() { return instance.Get(); }

    void OnCreate() override;
    void OnFirstFrame() override;

    void Init();
    void isTimeLine(bool status);
    void SkipButtonHandler(bool) {}
    void PlayFromTimelines(game::Cutscene cutscene) { PlayFromTimelines(int(cutscene)); }
    void PlayFromTimelines(int index);
    void SkipCutscene();

    static void Reflect(TypeBuilder<TimelineManager>& t);

private:
    Ref<TimelineHandler> Player;
};

// Binds a button's click list to one operation, dropping whatever it held.
void BindSkip(sneak::Button& button, std::function<void()> skip);

} // namespace sneak::game
