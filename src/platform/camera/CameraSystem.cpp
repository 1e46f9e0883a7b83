/*
 * Keeps the known virtual cameras and brains, picks the camera to show and steps the brains. A
 * disabled camera stays listed and is passed over by its IsLive; empty references are swept out
 * when a new entry is added.
 */
#include "platform/camera/CameraSystem.hpp"

#include "platform/camera/CameraBrain.hpp"
#include "platform/camera/VirtualCamera.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/time/Clock.hpp"

#include <algorithm>

namespace sneak {

uint64_t CameraSystem::Add(VirtualCamera* camera) {
    if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) {
        std::erase_if(cameras_, [](const Ref<VirtualCamera>& c) { return !c; });
        cameras_.emplace_back(camera);
    }
    // Counts up for a camera already listed too, so one that is enabled again becomes the newest
    // among equal priorities.
    return ++wentLive_;
}

void CameraSystem::Add(CameraBrain* brain) {
    std::erase_if(brains_, [](const Ref<CameraBrain>& b) { return !b; });
    brains_.emplace_back(brain);
}

VirtualCamera* CameraSystem::HighestLive() const {
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& ref : cameras_) {
        VirtualCamera* c = ref.Get();
        if (!c || !c->IsLive()) continue;
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->LiveSince() > best->LiveSince()))
            best = c;
    }
    return best;
}

void CameraSystem::Advance(const Clock& clock) {
    for (size_t i = 0, n = brains_.size(); i < n; ++i) {
        CameraBrain* b = brains_[i].Get();
        if (!b || !b->IsActiveAndEnabled()) continue;
        // With scaled time at zero, a brain that ignores the scale still finishes its blend.
        b->Advance(b->ignoreTimeScale ? clock.UnscaledDeltaTime() : clock.DeltaTime());
    }
}

} // namespace sneak
