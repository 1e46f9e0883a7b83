/*
 * Runs a camera shot as a routine: wait, set the start blend, raise the focus camera, switch the
 * controls, hold, then set the end blend and let the camera go. With EndManually the routine stops
 * before the release, and FocusEnd starts a second routine that does the rest. Both ends share
 * Release and EndShot, with EndEventDelay between them. The blend and animator list belong to
 * CameraManager, the controls to UIManager1 and GameManager1.
 */
#include "game/sequences/CameraFocus.hpp"

#include "game/sequences/CameraManager.hpp"
#include "game/sequences/GameManager1.hpp"
#include "game/sequences/UIManager1.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/log/Log.hpp"

namespace sneak::game {

namespace {
constexpr float kEndBlendSettle = 0.1f; // lets the release blend with the end blend

void HudFocus(const World& world, bool focus) {
    if (UIManager1* ui = UIManager1::Instance(world))
        ui->Focus(focus);
    else
        Log::Error("CameraFocus: no UIManager1 to switch focus mode");
}

// A scene without a hub is accepted silently here, while HudFocus logs a missing UI manager.
void HubControls(const World& world, bool value) {
    if (GameManager1* hub = GameManager1::Instance(world)) hub->SetControlls(value);
}
} // namespace

void CameraFocus::OnFirstFrame() {
    // Kept off until Focus, so the shot's camera cannot go live early.
    if (VirtualCamera* cam = VirtualCameraFocus.Get())
        cam->Object().SetActive(false);
    else
        Log::Error("CameraFocus \"" + Object().Path() + "\": VirtualCameraFocus is not set");
}

void CameraFocus::Focus() {
    StartRoutine(FocusNumerator());
}

void CameraFocus::FocusEnd() {
    StartRoutine(EndManulayNumerator());
}

Routine CameraFocus::FocusNumerator() {
    // Checked before the first wait, so a missing camera leaves the blend, controls and callbacks
    // untouched.
    VirtualCamera* cam = VirtualCameraFocus.Get();
    if (!cam) {
        Log::Error("CameraFocus \"" + Object().Path() + "\": no focus camera; no shot");
        co_return;
    }
    CameraManager* manager = CameraManager::Instance(GetWorld());
    // Registers the shot's animator so that CameraManager::Shake reaches it too. Repeated shots
    // add no second entry, because AddCameraAnimator skips known ones.
    if (Animator* a = cam->Object().GetComponent<Animator>(); a && manager)
        manager->AddCameraAnimator(a);
    co_await Seconds(StartDelay);

    if (manager) manager->BlendModeChange(BlendModeStart);
    // Fetched again because the camera may have gone during StartDelay. Leaving here means the
    // controls have not been switched off yet.
    if (!(cam = VirtualCameraFocus.Get())) co_return;
    cam->Object().SetActive(true);
    cam->SetPriority(Priority);
    GameManager1* hub = GameManager1::Instance(GetWorld());
    SceneObject* player = hub ? hub->Player.Get() : nullptr;
    // The targets are written only when their flags are set; otherwise the camera keeps its own.
    // Without a hub or player, null is passed.
    if (FollowPlayer) cam->SetFollow(player);
    if (LookAtPlayer) cam->SetLookAt(player);
    // The two calls take opposite values: OffControls true gives Focus(true) on the UI and
    // SetControlls(false) on the hub.
    HudFocus(GetWorld(), OffControls);
    HubControls(GetWorld(), !OffControls);
    co_await Seconds(StartEventDelay);

    On_VirtualCameraFocus_Start.Invoke();
    co_await Seconds(FocusTimer);

    // Set before Release, so the end blend is already the default when the focus camera goes off.
    if ((manager = CameraManager::Instance(GetWorld()))) manager->BlendModeChange(BlendModeEnd);
    co_await Seconds(kEndBlendSettle);

    // The camera stays live and the controls stay as they are until FocusEnd is called.
    if (EndManually) co_return;
    Release();
    co_await Seconds(EndEventDelay);
    EndShot();
}

Routine CameraFocus::EndManulayNumerator() {
    Release();
    co_await Seconds(EndEventDelay);
    EndShot();
    // DisableAtEnd is read only on this path, not at the timed end. It comes last so that the
    // callbacks and controls are done before the object goes inactive.
    Object().SetActive(!DisableAtEnd);
}

void CameraFocus::Release() {
    if (VirtualCamera* cam = VirtualCameraFocus.Get()) {
        cam->Object().SetActive(false);
        cam->SetPriority(0);
    }
}

void CameraFocus::EndShot() {
    // The callbacks run first, so the control state set below overrides one they set directly.
    On_VirtualCameraFocus_End.Invoke();
    HudFocus(GetWorld(), !OnControls);
    HubControls(GetWorld(), OnControls);
}

void CameraFocus::Reflect(TypeBuilder<CameraFocus>& t) {
    t.Field("FocusTimer", &CameraFocus::FocusTimer)
        .Field("Priority", &CameraFocus::Priority)
        .Field("BlendModeStart", &CameraFocus::BlendModeStart)
        .Field("BlendModeEnd", &CameraFocus::BlendModeEnd)
        .Field("OffControls", &CameraFocus::OffControls)
        .Field("OnControls", &CameraFocus::OnControls)
        .Field("StartDelay", &CameraFocus::StartDelay)
        .Field("StartEventDelay", &CameraFocus::StartEventDelay)
        .Field("EndEventDelay", &CameraFocus::EndEventDelay)
        .Field("EndManually", &CameraFocus::EndManually)
        .Field("VirtualCameraFocus", &CameraFocus::VirtualCameraFocus)
        .Field("FollowPlayer", &CameraFocus::FollowPlayer)
        .Field("LookAtPlayer", &CameraFocus::LookAtPlayer)
        .Field("DisableAtEnd", &CameraFocus::DisableAtEnd)
        .Field("On_VirtualCameraFocus_Start", &CameraFocus::On_VirtualCameraFocus_Start)
        .Field("On_VirtualCameraFocus_End", &CameraFocus::On_VirtualCameraFocus_End)
        .Op("Focus", &CameraFocus::Focus)
        .Op("FocusEnd", &CameraFocus::FocusEnd);
}

} // namespace sneak::game
