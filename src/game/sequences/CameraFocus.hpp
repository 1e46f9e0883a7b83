#pragma once

#include "platform/camera/BlendDefinition.hpp"
#include "platform/camera/VirtualCamera.hpp"
#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Routine.hpp"

#include <cstdint>

namespace sneak::game {

// A timed focus shot: a dedicated virtual camera goes live with a raised priority, the
// controls hide, the shot holds, then the camera is released (or waits for FocusEnd).
class CameraFocus : public Component {
public:
    float FocusTimer = 5;
    int32_t Priority = 11;
    BlendDefinition BlendModeStart{BlendStyle::EaseInOut, 2};
    BlendDefinition BlendModeEnd{BlendStyle::EaseInOut, 2};
    bool OffControls = true;
    bool OnControls = true;
    float StartDelay = 0;
    float StartEventDelay = 0;
    float EndEventDelay = 0;
    bool EndManually = false;
    Ref<VirtualCamera> VirtualCameraFocus;
    bool FollowPlayer = false;
    bool LookAtPlayer = false;
    bool DisableAtEnd = true;
    CallbackList On_VirtualCameraFocus_Start;
    CallbackList On_VirtualCameraFocus_End;

    void OnFirstFrame() override;

    void Focus();
    void FocusEnd();

    static void Reflect(TypeBuilder<CameraFocus>& t);

private:
    Routine FocusNumerator();
    Routine EndManulayNumerator();
    void Release();
    void EndShot(); // the end callbacks and the controls, shared by both ends
};

} // namespace sneak::game
