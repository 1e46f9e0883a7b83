/*
 * Feeds the runtime's component types, scenario commands and scene checks into their registries at
 * start-up. The three functions do not call one another; they are separate steps that the
 * application runs in turn. Types go into the single Registry instance, some directly and the
 * physics and navigation ones through their own functions. The checks are handed over as function
 * pointers, to be run later when a scene loads.
 */
#include "platform/PlatformTypes.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/anim/LimbRig.hpp"
#include "platform/anim/StateHook.hpp"
#include "platform/app/AnimatorCommands.hpp"
#include "platform/app/ApplicationCommands.hpp"
#include "platform/app/AudioCommands.hpp"
#include "platform/app/ControlCommands.hpp"
#include "platform/app/NavCommands.hpp"
#include "platform/app/PhysicsCommands.hpp"
#include "platform/app/SettingsLink.hpp"
#include "platform/app/TouchCommands.hpp"
#include "platform/application/Application.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/audio/Footsteps.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/camera/CameraBrain.hpp"
#include "platform/camera/FreeLookCamera.hpp"
#include "platform/camera/VirtualCamera.hpp"
#include "platform/nav/NavTypes.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/LightFlicker.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/ParticleEffect.hpp"
#include "platform/scene/SceneLink.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/timeline/TimelineAsset.hpp"
#include "platform/timeline/TimelinePlayer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/CallbackCheck.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectLayout.hpp"
#include "platform/ui/RichText.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/widgets/FirstRunDefaults.hpp"
#include "platform/widgets/SoundButton.hpp"

namespace sneak {

void RegisterPlatformTypes() {
    Registry& r = Registry::Get();
    r.Register<Text>("Text");
    r.Register<Button>("Button");
    // The second template argument names a type related to the new one. Text is registered before
    // RichText, and VirtualCamera before FreeLookCamera; keep that order when adding such a pair.
    r.Register<RichText, Text>("RichText");
    r.Register<Slider>("Slider");
    r.Register<Image>("Image");
    r.Register<CanvasGroup>("CanvasGroup");
    r.Register<RectLayout>("RectLayout");
    r.Register<SceneLink>("SceneLink");
    r.Register<SettingsLink>("SettingsLink");
    // An object key refers to its type by the registered string, not by the C++ type, so the
    // compiler cannot catch a mismatch. Change both strings together, and keep the key after the
    // Register call as the others here do.
    r.AddObjectKey("rect", "RectLayout");
    r.Register<SoundButton>("SoundButton");
    r.Register<FirstRunDefaults>("FirstRunDefaults");
    r.Register<Mesh>("Mesh");
    r.AddObjectKey("mesh", "Mesh");
    RegisterPhysicsTypes();
    RegisterNavigationTypes();
    r.Register<StateHook>("StateHook");
    r.Register<Animator>("Animator");
    r.AddObjectKey("animator", "Animator");
    r.Register<LimbRig>("LimbRig");
    r.Register<AudioSource>("AudioSource");
    r.Register<Footsteps>("Footsteps");
    r.Register<FloorMaterial>("FloorMaterial");
    r.Register<ParticleEffect>("ParticleEffect");
    r.Register<Light>("Light");
    r.AddObjectKey("light", "Light");
    r.Register<Sky>("Sky");
    r.AddObjectKey("sky", "Sky");
    r.Register<LightFlicker>("LightFlicker");
    r.Register<Camera>("Camera");
    r.Register<VirtualCamera>("VirtualCamera");
    r.Register<FreeLookCamera, VirtualCamera>("FreeLookCamera");
    r.Register<CameraBrain>("CameraBrain");
    r.Register<TimelineAsset>("TimelineAsset");
    r.Register<TimelinePlayer>("TimelinePlayer");
}

// Each subsystem keeps its own command list; a new group of commands needs a call here to become
// available along with the rest.
void RegisterPlatformCommands() {
    RegisterTouchCommands();
    RegisterApplicationCommands();
    RegisterControlCommands();
    RegisterAudioCommands();
    RegisterAnimatorCommands();
    RegisterNavCommands();
    RegisterPhysicsCommands();
}

void AddPlatformChecks() {
    AddPhysicsChecks();
    AddNavigationChecks();
    // The first argument labels the check and the second is the function itself; nothing is
    // checked at this point.
    SceneManager::AddValidator("animator states", &Animator::CheckScene);
    SceneManager::AddValidator("callbacks", &CheckCallbacks);
    SceneManager::AddValidator("button actions", &CheckButtonActions);
}

} // namespace sneak
