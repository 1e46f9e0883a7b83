/*
 * Lets scene data name a marker and a camera object, and callbacks or scripts match the second to
 * the first.
 */
#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// Puts a camera transform at a marker.
class CameraPos : public Component {
public:
    Ref<SceneObject> cameraPos;
    Ref<SceneObject> mainCam;

    // A single copy: a marker moved later needs another call.
    void CamerSett();

    static void Reflect(TypeBuilder<CameraPos>& t) {
        t.Field("cameraPos", &CameraPos::cameraPos)
            .Field("mainCam", &CameraPos::mainCam)
            .Op("CamerSett", &CameraPos::CamerSett);
    }
};

} // namespace sneak::game
