#pragma once

#include "game/core/Manager.hpp"
#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/CanvasGroup.hpp"

#include <array>
#include <cstdint>

namespace sneak::game {

// The value is also the overlay opacity at which a fade ends.
enum class FadingMode : int32_t { FadeOut = 0, FadeIn = 1 };

} // namespace sneak::game

namespace sneak {
template <>
struct EnumNames<game::FadingMode> {
    static constexpr std::array names = {"FadeOut", "FadeIn"};
};
} // namespace sneak

namespace sneak::game {

// Fades a full-screen overlay in or out and fires its callbacks at the end of a fade.
class Fading : public Component, public Manager<Fading> {
public:
    bool InitFromGameManager = true;
    Ref<CanvasGroup> Fader;
    bool FadeOutOnLoad = false;
    CallbackList OnFadeEnd;

    static Fading* Instance(const World& world);

    void OnCreate() override;
    void OnFirstFrame() override;

    void Init();
    void DoFading(FadingMode Mode, float Speed, float wait);
    void DoFadingDo();

    static void Reflect(TypeBuilder<Fading>& t);

private:
    Routine FadeAfterWait(FadingMode Mode, float Speed, float wait);
};

} // namespace sneak::game
