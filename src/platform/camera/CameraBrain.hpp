#pragma once

#include "platform/camera/BlendDefinition.hpp"
#include "platform/camera/VirtualCamera.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

// Sits on the rendering camera's object and places it where the virtual cameras say.
// Once a frame (after the animators and navigation agents) it finds the live virtual
// camera of the highest priority; when that changes it blends from where the camera
// stands to the new one with the default blend of that moment. The first camera, and
// every change under a cut blend, is taken at once. With no live camera the rendering
// camera stays where it is.
class CameraBrain : public Component {
public:
    BlendDefinition defaultBlend; // ease in and out over 2 s
    bool ignoreTimeScale = false; // blends run on scaled time unless set

    VirtualCamera* ActiveVirtualCamera() const { return active_.Get(); }
    bool IsBlending() const { return blending_; }
    // Share of the blend's time that has passed, 0..1 (1 when not blending).
    float BlendProgress() const;
    // The new camera's weight in the shown pose (the progress through the blend style).
    float BlendWeight() const { return blending_ ? blend_.Weight(BlendProgress()) : 1.0f; }
    // The blend in progress (or the last one).
    const BlendDefinition& ActiveBlend() const { return blend_; }
    // The pose shown last.
    const CameraPose& Output() const { return output_; }

    void Advance(float dt);

    void OnCreate() override;

    static void Reflect(TypeBuilder<CameraBrain>& t) {
        t.Field("defaultBlend", &CameraBrain::defaultBlend)
            .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
    }

private:
    Ref<VirtualCamera> active_;
    BlendDefinition blend_;
    CameraPose from_;
    CameraPose output_;
    double elapsed_ = 0;
    bool blending_ = false;
    bool shown_ = false;
};

} // namespace sneak
