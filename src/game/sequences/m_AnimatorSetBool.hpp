/*
 * Writes one animator bool at three points in a state's life, with a separate value for entering,
 * updating and leaving. The hook remembers nothing between callbacks, so the parameter keeps the
 * last value written until another callback or other code changes it.
 */
#pragma once

#include "platform/anim/Animator.hpp"
#include "platform/anim/StateHook.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak::game {

// A state hook that sets one bool parameter when its state is entered, updated and left.
class m_AnimatorSetBool : public StateHook {
public:
    std::string BoolString = "StickToGround";
    bool BoolEnterValue = false;
    // Replaces BoolEnterValue from the first update on, so holding the parameter true through the
    // whole state takes both values.
    bool BoolUpdate = false;
    bool BoolExitValue = false;

    void OnStateEnter(Animator& a, const AnimatorState&) override {
        a.SetBool(BoolString, BoolEnterValue);
    }
    void OnStateUpdate(Animator& a, const AnimatorState&) override {
        a.SetBool(BoolString, BoolUpdate);
    }
    void OnStateExit(Animator& a, const AnimatorState&) override {
        a.SetBool(BoolString, BoolExitValue);
    }

    static void Reflect(TypeBuilder<m_AnimatorSetBool>& t) {
        t.Field("BoolString", &m_AnimatorSetBool::BoolString)
            .Field("BoolEnterValue", &m_AnimatorSetBool::BoolEnterValue)
            .Field("BoolUpdate", &m_AnimatorSetBool::BoolUpdate)
            .Field("BoolExitValue", &m_AnimatorSetBool::BoolExitValue);
    }
};

} // namespace sneak::game
