#include "game/sequences/PhotoCamera.hpp"

#include "platform/log/Log.hpp"
#include "platform/time/Time.hpp"

#include <algorithm>
#include <cmath>

namespace sneak::game {

bool PhotoCamera::SubjectInFrame() const {
    const SceneObject* from = viewer.Get();
    const SceneObject* what = subject.Get();
    if (!from || !what) return false;
    const Vec3 d = what->Position() - from->Position();
    const float distance = d.Length();
    if (distance <= 0 || distance > maxDistance) return false;
    const float cosine = Dot(from->Forward().Normalized(), d / distance);
    constexpr float kDegrees = 3.14159265f / 180.0f;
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
    photoTaken = true;
    Log::Info("Photo taken");
    if (SceneObject* cam = pictureCam.Get()) {
        const SceneObject* from = viewer.Get();
        cam->SetPositionAndRotation(from->Position(), from->Rotation());
        cam->SetActive(true);
    }
    OnPhotoTaken.Invoke();
}

void PhotoCamera::OnFrame() {
    if (flashLeft <= 0) return;
    flashLeft = std::max(0.0f, flashLeft - Time::UnscaledDeltaTime());
    if (CanvasGroup* f = flash.Get()) f->SetAlpha(flashTime > 0 ? flashLeft / flashTime : 0);
}

void PhotoCamera::Reflect(TypeBuilder<PhotoCamera>& t) {
    t.Field("viewer", &PhotoCamera::viewer)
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
