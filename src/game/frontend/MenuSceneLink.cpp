#include "game/frontend/MenuSceneLink.hpp"

#include "game/core/AsyncSceneLoad.hpp"
#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"

namespace sneak::game {

void MenuSceneLink::Load() {
    if (Engine::Get().Scenes().List().IndexOf(sceneName) < 0) {
        Log::Error("MenuSceneLink: no scene \"" + sceneName + "\" in the scene list");
        return;
    }
    AsyncLoadOptions options;
    options.loadingPanel = loadingPanel;
    StartRoutine(LoadSceneAsync(sceneName, options));
}

} // namespace sneak::game
