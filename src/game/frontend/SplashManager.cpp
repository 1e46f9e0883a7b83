#include "game/frontend/SplashManager.hpp"

#include "game/core/AsyncSceneLoad.hpp"
#include "game/core/SceneNames.hpp"
#include "platform/app/Engine.hpp"

namespace sneak::game {

void SplashManager::OnFirstFrame() {
    Engine::Get().GetApplication().SetTargetFrameRate(300);
    StartRoutine(NextScene());
}

Routine SplashManager::NextScene() {
    AsyncLoadOptions options;
    options.preWait = nextSceneLoadingTime;
    return LoadSceneAsync(std::string(Scenes::MainMenu), options);
}

} // namespace sneak::game
