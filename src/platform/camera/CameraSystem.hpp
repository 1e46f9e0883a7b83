#pragma once

#include "platform/time/Handle.hpp"

#include <cstdint>
#include <vector>

namespace sneak {

class CameraBrain;
class Clock;
class VirtualCamera;

// The engine's virtual cameras and the brains that show them.
class CameraSystem {
public:
    // A camera that goes live; returns its place in the order of going live.
    uint64_t Add(VirtualCamera* camera);
    void Add(CameraBrain* brain);
    // The live camera of the highest priority; among equals the one that went live last.
    VirtualCamera* HighestLive() const;

    // Advances every live brain.
    void Advance(const Clock& clock);

private:
    std::vector<Ref<VirtualCamera>> cameras_;
    std::vector<Ref<CameraBrain>> brains_;
    uint64_t wentLive_ = 0;
};

} // namespace sneak
