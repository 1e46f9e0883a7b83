#include "game/frontend/SplashManager.hpp"

#include "game/core/AsyncSceneLoad.hpp"
#include "game/core/SceneNames.hpp"

namespace sneak::game {

void SplashManager::OnFirstFrame() {
    StartRoutine(NextScene());
}

Routine SplashManager::NextScene() {
    AsyncLoadOptions options;
    options.preWait = nextSceneLoadingTime;
    return LoadSceneAsync(std::string(Scenes::MainMenu), options);
}

} // namespace sneak::game
