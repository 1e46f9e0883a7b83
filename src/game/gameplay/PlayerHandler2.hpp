#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// A reduced player that only places the peek camera for the screen's aspect ratio.
class PlayerHandler2 : public Component {
public:
    Ref<SceneObject> playerCamera;
    Ref<SceneObject> dropPosition; // kept for the scene data; nothing here uses it
    Vec3 position_1, position_2, position_3;

    void OnFirstFrame() override;

    static void Reflect(TypeBuilder<PlayerHandler2>& t);

private:
    void SetPeekCameraPortraitPosition();
};

} // namespace sneak::game
