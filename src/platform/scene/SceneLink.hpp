#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak {

// A way to another scene for buttons that do nothing else: `Load()` loads `sceneName`
// asynchronously. The name must be one of the scene list's, or the scene holding the
// link does not load.
class SceneLink : public Component {
public:
    std::string sceneName;

    void Load();

    static void Reflect(TypeBuilder<SceneLink>& t) {
        t.Field("sceneName", &SceneLink::sceneName).Op("Load", &SceneLink::Load);
    }
};

} // namespace sneak
