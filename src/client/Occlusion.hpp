#pragma once

#include "platform/math/Vec3.hpp"

#include <array>
#include <vector>

namespace sneak::client {

// A coarse depth buffer drawn on the processor from big opaque boxes (the walls), so what
// lies wholly behind them is not sent to the rasteriser at all. Both sides are
// conservative: an occluder marks only the cells it covers entirely, with the farthest
// depth it has in each, and a box is hidden only when every cell it may touch is covered
// by something nearer than its nearest corner.
class OcclusionBuffer {
public:
    // `viewProj` is column major, as GL takes it; `eye` is where it looks from.
    void Begin(const std::array<float, 16>& viewProj, Vec3 eye, int width, int height);
    // A box of centre `c` and half axes `x`, `y`, `z` (world vectors, at right angles).
    void AddBox(Vec3 c, Vec3 x, Vec3 y, Vec3 z);
    // Whether the world-aligned box lo..hi lies wholly behind the occluders added.
    bool Hidden(Vec3 lo, Vec3 hi) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Normalised depth (-1 near .. 1 far) of a cell; above 1 where nothing covers it.
    float Depth(int x, int y) const { return depth_[size_t(y * width_ + x)]; }

private:
    struct Clip {
        float x, y, z, w;
    };
    Clip Project(Vec3 p) const;
    void AddFace(const Vec3 (&corners)[4]);

    std::array<float, 16> m_{};
    Vec3 eye_;
    int width_ = 0, height_ = 0;
    std::vector<float> depth_;
};

} // namespace sneak::client
