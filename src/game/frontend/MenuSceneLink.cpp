/*
 * Loads the scene named in sceneName, handing the loading panel to the shared load routine.
 */
#include "game/frontend/MenuSceneLink.hpp"

#include "game/core/AsyncSceneLoad.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/SceneManager.hpp"

namespace sneak::game {

void MenuSceneLink::Load() {
    const SceneManager* scenes = Service<SceneManager>();
    if (!scenes) return;
    // An unknown name ends here, before the load routine starts, so the menu stays usable.
    if (scenes->List().IndexOf(sceneName) < 0) {
        Log::Error("MenuSceneLink: no scene \"" + sceneName + "\" in the scene list");
        return;
    }
    AsyncLoadOptions options;
    options.loadingPanel = loadingPanel;
    StartRoutine(LoadSceneAsync(*this, sceneName, options));
}

} // namespace sneak::game
