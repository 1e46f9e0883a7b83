/*
 * Gives other components one place per world to reach the scene's cameras, through Instance. Scene
 * data supplies the brain, free-look camera and starting animators, while Init looks up the
 * private references. Joining the tick chain follows enabling and disabling, although the tick
 * itself does nothing.
 */
#pragma once

#include "game/core/Manager.hpp"
#include "game/sequences/UpdateOptimizer.hpp"
#include "platform/camera/BlendDefinition.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/camera/CameraBrain.hpp"
#include "platform/camera/FreeLookCamera.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

#include <vector>

namespace sneak {
class Animator;
}

namespace sneak::game {

class GameManager1;

// The brain and the player's free-look camera of the scripted-sequence scene: cull
// distances, default blend, the free-look turn and a hit shake.
class CameraManager : public Component, public Manager<CameraManager>, public IUpdateOptimizer {
public:
    // When true, OnFirstFrame leaves Init alone and the sequence joined in OnCreate is relied on
    // instead.
    bool InitFromGameManager = true;
    // SetTarget only stores the object here; it moves or aims no camera.
    Ref<SceneObject> Target;
    Ref<sneak::CameraBrain> CameraBrain;
    Ref<FreeLookCamera> MainCamera;
    std::vector<Ref<Animator>> CameraAnimators;

    static CameraManager* Instance(const World& world);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFirstFrame() override;

    void Init();
    void AddUpdate() override;
    void RemoveUpdate() override;
    void TickUpdate() override {}

    void Shake();
    void AddCameraAnimator(Animator* a);
    void CameraRotateTo(float X);
    void SetTarget(SceneObject* t);
    void BlendModeChange(const BlendDefinition& Blend);

    static void Reflect(TypeBuilder<CameraManager>& t);

private:
    // Null until Init finds it on the brain's object.
    Ref<Camera> camera;
    Ref<GameManager1> gameManager;
};

} // namespace sneak::game
