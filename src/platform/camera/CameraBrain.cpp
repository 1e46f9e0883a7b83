/*
 * Moves the rendering camera to the virtual camera that CameraSystem ranks highest. Each Advance
 * compares that camera with the active one, cuts or starts a blend, asks the chosen camera for its
 * pose and writes the result to this object and its Camera. The shown pose in `output_` carries
 * over between calls.
 */
#include "platform/camera/CameraBrain.hpp"

#include "platform/camera/Camera.hpp"
#include "platform/camera/CameraSystem.hpp"
#include "platform/object/SceneObject.hpp"

#include <algorithm>

namespace sneak {

void CameraBrain::OnCreate() {
    if (CameraSystem* cameras = Service<CameraSystem>()) cameras->Add(this);
}

float CameraBrain::BlendProgress() const {
    if (!blending_ || blend_.time <= 0) return 1;
    // Frame steps add up with rounding dust; a blend this close to its end is done.
    double p = elapsed_ / double(blend_.time);
    // In a 2 s blend, 1.9999990 s elapsed already counts as 1.
    return p > 1 - 1e-6 ? 1.0f : float(p);
}

void CameraBrain::Advance(float dt) {
    CameraSystem* cameras = Service<CameraSystem>();
    if (!cameras) return;
    VirtualCamera* best = cameras->HighestLive();
    if (best != active_.Get()) {
        active_ = best;
        if (!best) {
            blending_ = false;
            return;
        }
        // Before the first shown pose `output_` holds only defaults, and a blend would sweep in
        // from there.
        if (!shown_ || defaultBlend.IsCut()) {
            blending_ = false;
        } else {
            // From wherever the camera stands now, mid-blend or not.
            from_ = output_;
            // A copy, so changing `defaultBlend` later does not disturb the running blend.
            blend_ = defaultBlend;
            elapsed_ = 0;
            blending_ = true;
        }
    }
    if (!best) return;

    // Asked anew on each call, so a blend homes in on a target that is itself moving.
    const CameraPose target = best->UpdatePose();
    if (blending_) {
        elapsed_ += dt;
        const float w = blend_.Weight(BlendProgress());
        output_.position = Lerp(from_.position, target.position, w);
        output_.rotation = Slerp(from_.rotation, target.rotation, w);
        output_.fieldOfView = from_.fieldOfView + (target.fieldOfView - from_.fieldOfView) * w;
        if (BlendProgress() >= 1) {
            blending_ = false;
            // Lands exactly on the target, even when a custom curve ends below 1.
            output_ = target;
        }
    } else {
        output_ = target;
    }
    shown_ = true;

    SceneObject& self = Object();
    self.SetPosition(output_.position);
    self.SetRotation(output_.rotation);
    if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = output_.fieldOfView;
}

} // namespace sneak
