#include "platform/scene/SceneLink.hpp"

#include "platform/log/Log.hpp"
#include "platform/scene/SceneManager.hpp"

namespace sneak {

void SceneLink::Load() {
    SceneManager* scenes = SceneManager::Of(GetWorld());
    if (!scenes) {
        Log::Error("SceneLink \"" + Object().Path() + "\": no scene manager");
        return;
    }
    scenes->LoadSceneAsync(sceneName);
}

} // namespace sneak
