/*
 * Drives a canvas group's alpha to 0 or 1 in a coroutine, then fires the end callbacks.
 * InitFromGameManager picks who calls Init: the sequence joined at creation, or the component's
 * own first frame. A new fade request replaces the one that is running.
 */
#include "game/sequences/Fading.hpp"

#include "game/sequences/GameManager1.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Mathf.hpp"
#include "platform/time/Time.hpp"

namespace sneak::game {

Fading* Fading::Instance(const World& world) {
    return LiveOrFound(world);
}

void Fading::OnCreate() {
    JoinSequence(InitFromGameManager);
}

void Fading::OnFirstFrame() {
    if (!InitFromGameManager) Init();
}

void Fading::Init() {
    if (FadeOutOnLoad) DoFadingDo();
}

void Fading::DoFadingDo() {
    DoFading(FadingMode::FadeOut, 1, 1);
}

void Fading::DoFading(FadingMode Mode, float Speed, float wait) {
    // Two routines would pull the same alpha towards different targets. A fade stopped here does
    // not reach OnFadeEnd.
    StopAllRoutines();
    StartRoutine(FadeAfterWait(Mode, Speed, wait));
}

Routine Fading::FadeAfterWait(FadingMode Mode, float Speed, float wait) {
    CanvasGroup* fader = Fader.Get();
    if (!fader) {
        Log::Error("Fading \"" + Object().Path() + "\": Fader is not set; no fade");
        co_return;
    }
    fader->SetBlocksInput(true);
    fader->SetAlpha(Mode == FadingMode::FadeOut ? 1.0f : 0.0f);
    fader->Object().SetActive(true);
    co_await Seconds(wait);

    const float target = float(int32_t(Mode));
    // The reference is fetched again after each wait because the overlay may be gone by then. At
    // Speed 1, a 0.02 s frame moves alpha by 0.02, so a full fade takes about a second.
    while ((fader = Fader.Get()) && !Approximately(fader->alpha, target)) {
        fader->SetAlpha(MoveTowards(fader->alpha, target, Speed * Time::DeltaTime()));
        co_await NextFrame();
    }
    if (!(fader = Fader.Get())) co_return;
    fader->SetAlpha(target);
    fader->SetBlocksInput(false);
    OnFadeEnd.Invoke();
}

void Fading::Reflect(TypeBuilder<Fading>& t) {
    t.Field("InitFromGameManager", &Fading::InitFromGameManager)
        .Field("Fader", &Fading::Fader)
        .Field("FadeOutOnLoad", &Fading::FadeOutOnLoad)
        .Field("OnFadeEnd", &Fading::OnFadeEnd)
        .Op("DoFadingDo", &Fading::DoFadingDo);
}

} // namespace sneak::game
