/*
 * Copies a marker's position and rotation to a camera object on each call, and moves nothing
 * unless both are set.
 */
#include "game/sequences/CameraPos.hpp"

#include "platform/log/Log.hpp"

namespace sneak::game {

void CameraPos::CamerSett() {
    SceneObject* marker = cameraPos.Get();
    SceneObject* cam = mainCam.Get();
    if (!marker || !cam) {
        Log::Error("CameraPos.CamerSett: cameraPos or mainCam is not set");
        return;
    }
    cam->SetPositionAndRotation(marker->Position(), marker->Rotation());
}

} // namespace sneak::game
