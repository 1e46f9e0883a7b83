/*
 * Sets the target frame rate on the first frame and starts a routine that loads the main menu.
 */
#include "game/frontend/SplashManager.hpp"

#include "game/core/AsyncSceneLoad.hpp"
#include "game/core/SceneNames.hpp"
#include "platform/application/Application.hpp"

namespace sneak::game {

void SplashManager::OnFirstFrame() {
    if (Application* app = Service<Application>()) app->SetTargetFrameRate(300);
    StartRoutine(NextScene());
}

Routine SplashManager::NextScene() {
    AsyncLoadOptions options;
    // The wait is handed to the load routine as its preWait, so no timer is kept here.
    options.preWait = nextSceneLoadingTime;
    return LoadSceneAsync(*this, std::string(Scenes::MainMenu), options);
}

} // namespace sneak::game
