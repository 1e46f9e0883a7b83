#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"

namespace sneak::game {

// The start scene: waits a moment, then loads the main menu.
class SplashManager : public Component {
public:
    float nextSceneLoadingTime = 0;

    void OnFirstFrame() override;

    static void Reflect(TypeBuilder<SplashManager>& t) {
        t.Field("nextSceneLoadingTime", &SplashManager::nextSceneLoadingTime);
    }

private:
    Routine NextScene();
};

} // namespace sneak::game
