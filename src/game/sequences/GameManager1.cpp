/*
 * Runs the scripted scene's shared callbacks from one component. The first frame prepares global
 * state and then invokes the init chain; later work goes through the frame and physics-step
 * chains. The init chain is invoked only there, so an entry has to join before the hub's first
 * frame to be run by it.
 */
#include "game/sequences/GameManager1.hpp"

#include "platform/application/Application.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

GameManager1* GameManager1::Instance(const World& world) {
    return LiveOrFound(world);
}

void GameManager1::OnCreate() {
    // A second hub is neither stored nor destroyed; its chains simply stay empty.
    StoreInstanceIfNone();
}

void GameManager1::OnFirstFrame() {
    Time::SetTimeScale(1);
    // Set before the init chain so that the Init methods can read it; without an Application
    // service the flag keeps its earlier value.
    if (Application* app = Service<Application>()) Mobile = app->IsMobilePlatform();
    m_InitAllBehavior.Invoke("GameManager1 init chain");
}

void GameManager1::OnFrame() {
    m_TickUpdate.Invoke("GameManager1 tick chain");
}

void GameManager1::OnPhysicsStep() {
    m_FixedTickUpdate.Invoke("GameManager1 fixed-tick chain");
}

void GameManager1::SetPlayerPosition(SceneObject* t) {
    SceneObject* player = Player.Get();
    // Either one missing leaves the player where he is. When both are missing, the message names
    // the player.
    if (!player || !t) {
        Log::Error(std::string("GameManager1.SetPlayerPosition: ") +
                   (player ? "no marker given" : "Player is not set"));
        return;
    }
    player->SetPositionAndRotation(t->Position(), t->Rotation());
}

void GameManager1::TimeScale(float time) {
    Time::SetTimeScale(time);
}

void GameManager1::SetControlls(bool) {}

void GameManager1::Reflect(TypeBuilder<GameManager1>& t) {
    t.Field("m_InitAllBehavior", &GameManager1::m_InitAllBehavior)
        .Field("m_TickUpdate", &GameManager1::m_TickUpdate)
        .Field("m_FixedTickUpdate", &GameManager1::m_FixedTickUpdate)
        .Field("Mobile", &GameManager1::Mobile)
        .Field("Player", &GameManager1::Player)
        .Op("SetPlayerPosition", &GameManager1::SetPlayerPosition)
        .Op("TimeScale", &GameManager1::TimeScale)
        .Op("SetControlls", &GameManager1::SetControlls);
}

} // namespace sneak::game
