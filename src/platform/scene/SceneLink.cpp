#include "platform/scene/SceneLink.hpp"

#include "platform/scene/SceneManager.hpp"

namespace sneak {

void SceneLink::Load() {
    // A world without scenes has already logged the missing service.
    if (SceneManager* scenes = Service<SceneManager>()) scenes->LoadSceneAsync(sceneName);
}

} // namespace sneak
