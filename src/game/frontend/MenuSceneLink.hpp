#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak::game {

// A menu button's way to another front-end scene (the missions selector): shows the
// loading panel and loads the scene.
class MenuSceneLink : public Component {
public:
    std::string sceneName;
    Ref<SceneObject> loadingPanel;

    void Load();

    static void Reflect(TypeBuilder<MenuSceneLink>& t) {
        t.Field("sceneName", &MenuSceneLink::sceneName)
            .Field("loadingPanel", &MenuSceneLink::loadingPanel);
        t.Op("Load", &MenuSceneLink::Load);
    }
};

} // namespace sneak::game
