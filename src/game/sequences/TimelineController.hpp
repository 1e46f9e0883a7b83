#pragma once

#include "game/sequences/TimelineManager.hpp"

namespace sneak::game {

// Starts one of the manager's cut scenes, or a timeline of its own on a player it is
// given.
class TimelineController : public Component {
public:
    game::Cutscene Cutscene = game::Cutscene::CamShow;
    Ref<TimelineAsset> OverideThisTimeline;
    Ref<sneak::Button> SkipButton;
    Ref<TimelinePlayer> playableDirector;

    void Play();
    void PlayThisTimeline(TimelinePlayer* playable);
    void SkipCutscene();

    static void Reflect(TypeBuilder<TimelineController>& t);
};

} // namespace sneak::game
