#pragma once

#include "platform/log/Log.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Button.hpp"

namespace sneak::game {

// Clicks a button from code: its click list runs whatever the button's state.
class ButtonInvoker : public Component {
public:
    Ref<sneak::Button> Button;

    void OnClickInvokeButtton() {
        if (sneak::Button* b = Button.Get())
            b->onClick.Invoke();
        else
            Log::Error("ButtonInvoker \"" + Object().Path() + "\": Button is not set");
    }

    static void Reflect(TypeBuilder<ButtonInvoker>& t) {
        t.Field("Button", &ButtonInvoker::Button)
            .Op("OnClickInvokeButtton", &ButtonInvoker::OnClickInvokeButtton);
    }
};

} // namespace sneak::game
