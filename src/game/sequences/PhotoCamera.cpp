/*
 * Decides whether a shutter press yields the mission's picture, and stages the result. TakePhoto
 * starts the flash, tests spot and framing, then poses the picture camera with the same TakenFrom
 * and TakenToward that the framing test used, so the view shown agrees with the verdict. OnFrame
 * finishes what a press began: it restores the brain's blend and fades the flash.
 */
#include "game/sequences/PhotoCamera.hpp"

#include "platform/camera/CameraBrain.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"

#include <algorithm>
#include <cmath>

namespace sneak::game {

Vec3 PhotoCamera::TakenFrom() const {
    if (const SceneObject* e = eye.Get()) return e->Position();
    if (const SceneObject* v = viewer.Get()) return v->Position();
    return {};
}

Quat PhotoCamera::TakenToward() const {
    const SceneObject* from = viewer.Get();
    if (!from) return {};
    const Vec3 forward = from->Forward();
    // Dropping the vertical part levels the view: a forward of (0.6, -0.8, 0) becomes (0.6, 0, 0),
    // still long enough to give a heading.
    const Vec3 level{forward.x, 0, forward.z};
    // Straight up or down has no heading: keep the viewer's own turn.
    return level.Length() > 1e-4f ? Quat::LookRotation(level) : from->Rotation();
}

bool PhotoCamera::SubjectInFrame() const {
    const SceneObject* from = viewer.Get();
    const SceneObject* what = subject.Get();
    if (!from || !what) return false;
    const Vec3 d = what->Position() - TakenFrom();
    const float distance = d.Length();
    // Refusing a zero distance also protects the division below.
    if (distance <= 0 || distance > maxDistance) return false;
    const float cosine = Dot(TakenToward() * Vec3::Forward(), d / distance);
    constexpr float kDegrees = 3.14159265f / 180.0f;
    // The cosine shrinks as the angle grows, so "at least" means inside the cone. At a frameAngle
    // of 20 the limit is about 0.94: a subject 10 degrees off gives about 0.98 and passes, one 30
    // degrees off gives about 0.87 and fails.
    return cosine >= std::cos(frameAngle * kDegrees);
}

void PhotoCamera::TakePhoto() {
    if (!viewer.Get() || !subject.Get()) {
        Log::Error("PhotoCamera \"" + Object().Path() + "\": viewer or subject is not set");
        return;
    }
    if (CanvasGroup* f = flash.Get()) {
        f->SetAlpha(1);
        flashLeft = flashTime;
    }
    if (photoTaken) return; // one picture per mission; later presses only flash
    if (!inSpot || !SubjectInFrame()) {
        Log::Info(inSpot ? "Photo: the subject is not in the picture"
                         : "Photo: too far from the spot to take it");
        OnPhotoMissed.Invoke();
        return;
    }
    // Set before the callbacks, so a TakePhoto called from one of them stops at the check above.
    photoTaken = true;
    Log::Info("Photo taken");
    if (SceneObject* cam = pictureCam.Get()) {
        cam->SetPositionAndRotation(TakenFrom(), TakenToward());
        // A shutter is a snap: the brain cuts to the picture rather than gliding there
        // through the player's own body.
        if (CameraBrain* brain = viewer.Get()->GetComponent<CameraBrain>(); brain && !cutting_) {
            // Saved only while no cut is pending; saving again would store the cut itself and lose
            // the real blend.
            blendBeforeCut_ = brain->defaultBlend;
            brain->defaultBlend = BlendDefinition(BlendStyle::Cut, 0);
            cutting_ = true;
        }
        // Switched on last, so the camera goes live already posed and with the cut in place.
        cam->SetActive(true);
    }
    OnPhotoTaken.Invoke();
}

void PhotoCamera::OnFrame() {
    if (cutting_) {
        CameraBrain* brain = viewer.Get() ? viewer.Get()->GetComponent<CameraBrain>() : nullptr;
        const SceneObject* cam = pictureCam.Get();
        const VirtualCamera* shown = brain ? brain->ActiveVirtualCamera() : nullptr;
        // The wait also ends when the brain or the picture camera is gone, since the picture could
        // then never show.
        if (!brain || !cam || (shown && &shown->Object() == cam)) {
            if (brain) brain->defaultBlend = blendBeforeCut_;
            cutting_ = false;
        }
    }
    if (flashLeft <= 0) return;
    flashLeft = std::max(0.0f, flashLeft - Time::UnscaledDeltaTime());
    // With flashTime 0.4 and 0.1 s left, alpha is 0.25. The frame that reaches 0 still writes 0,
    // and later frames return early.
    if (CanvasGroup* f = flash.Get()) f->SetAlpha(flashTime > 0 ? flashLeft / flashTime : 0);
}

void PhotoCamera::Reflect(TypeBuilder<PhotoCamera>& t) {
    t.Field("viewer", &PhotoCamera::viewer)
        .Field("eye", &PhotoCamera::eye)
        .Field("subject", &PhotoCamera::subject)
        .Field("frameAngle", &PhotoCamera::frameAngle)
        .Field("maxDistance", &PhotoCamera::maxDistance)
        .Field("flash", &PhotoCamera::flash)
        .Field("flashTime", &PhotoCamera::flashTime)
        .Field("pictureCam", &PhotoCamera::pictureCam)
        .Field("OnPhotoTaken", &PhotoCamera::OnPhotoTaken)
        .Field("OnPhotoMissed", &PhotoCamera::OnPhotoMissed)
        .Field("inSpot", &PhotoCamera::inSpot)
        .Field("photoTaken", &PhotoCamera::photoTaken)
        .Op("SetInSpot", &PhotoCamera::SetInSpot)
        .Op("TakePhoto", &PhotoCamera::TakePhoto);
}

} // namespace sneak::game
