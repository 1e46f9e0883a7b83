/*
 * Sets up the rendering camera once in Init and then serves requests from other components: blend
 * changes, turns of the free-look camera and hit shakes. Init runs from OnFirstFrame only when
 * InitFromGameManager is off. Being enabled or disabled adds the manager to the tick chain or
 * takes it off. Requests that need an unset camera or brain log an error and change nothing.
 */
#include "game/sequences/CameraManager.hpp"

#include "game/sequences/GameManager1.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/log/Log.hpp"

#include <algorithm>

namespace sneak::game {

namespace {
constexpr int kFarDetailLayer = 11;
constexpr float kFarDetailDistance = 35;
} // namespace

CameraManager* CameraManager::Instance(const World& world) {
    return LiveOrFound(world);
}

void CameraManager::OnCreate() {
    JoinSequence(InitFromGameManager);
}

void CameraManager::OnEnable() {
    AddUpdate();
}

void CameraManager::OnDisable() {
    RemoveUpdate();
}

void CameraManager::OnFirstFrame() {
    if (!InitFromGameManager) Init();
}

void CameraManager::Init() {
    gameManager = GameManager1::Instance(GetWorld());
    sneak::CameraBrain* brain = CameraBrain.Get();
    // The rendering camera is expected on the same object as the brain. A missing brain and a
    // missing camera therefore end in the same error.
    camera = brain ? brain->Object().GetComponent<Camera>() : nullptr;
    if (!camera) {
        Log::Error("CameraManager: no rendering camera on the brain's object");
        return;
    }
    // Only the entry for kFarDetailLayer is set, to 35; the braces zero the others.
    LayerDistances distances{};
    distances[kFarDetailLayer] = kFarDetailDistance;
    camera->SetLayerCullDistances(distances);
}

void CameraManager::AddUpdate() {
    AddToTickChain(this);
}

void CameraManager::RemoveUpdate() {
    RemoveFromTickChain(this);
}

void CameraManager::Shake() {
    // Animators that are gone are skipped but stay in the list.
    for (const auto& a : CameraAnimators)
        if (Animator* animator = a.Get()) animator->Play("HitCamera");
}

void CameraManager::AddCameraAnimator(Animator* a) {
    if (!a) return;
    // One entry per animator keeps the list from growing with each focus shot that registers the
    // same camera.
    const bool known = std::any_of(CameraAnimators.begin(), CameraAnimators.end(),
                                   [a](const Ref<Animator>& r) { return r.Get() == a; });
    if (!known) CameraAnimators.emplace_back(a);
}

void CameraManager::CameraRotateTo(float X) {
    if (FreeLookCamera* cam = MainCamera.Get())
        cam->SetHorizontalAxis(X);
    else
        Log::Error("CameraManager.CameraRotateTo: MainCamera is not set");
}

void CameraManager::SetTarget(SceneObject* t) {
    Target = t;
}

void CameraManager::BlendModeChange(const BlendDefinition& Blend) {
    // The new default stays until the next call; nothing restores the earlier one. After a
    // CameraFocus shot it is that shot's BlendModeEnd.
    if (sneak::CameraBrain* brain = CameraBrain.Get())
        brain->defaultBlend = Blend;
    else
        Log::Error("CameraManager.BlendModeChange: CameraBrain is not set");
}

void CameraManager::Reflect(TypeBuilder<CameraManager>& t) {
    t.Field("InitFromGameManager", &CameraManager::InitFromGameManager)
        .Field("Target", &CameraManager::Target)
        .Field("CameraBrain", &CameraManager::CameraBrain)
        .Field("MainCamera", &CameraManager::MainCamera)
        .Field("CameraAnimators", &CameraManager::CameraAnimators)
        .Op("Shake", &CameraManager::Shake)
        .Op("AddCameraAnimator", &CameraManager::AddCameraAnimator)
        .Op("CameraRotateTo", &CameraManager::CameraRotateTo)
        .Op("SetTarget", &CameraManager::SetTarget);
}

} // namespace sneak::game
