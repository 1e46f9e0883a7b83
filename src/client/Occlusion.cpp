/*
 * Keeps a small grid of depths and answers from it whether a box can be left out of a frame. Begin
 * stores the camera and empties the grid, AddBox sends the faces turned to the eye through
 * AddFace, which lowers the depth of the cells they fill, and Hidden compares a box with those
 * cells. Both sides go through Project, so their depths are comparable. The calls belong in that
 * order, since an occluder added after a query cannot change the answer already given.
 */
#include "client/Occlusion.hpp"

#include <algorithm>
#include <cmath>

namespace sneak::client {

namespace {
// Being above the depth of what lies before the far plane, an untouched cell makes Hidden answer
// "visible" there, and the first occluder to reach the cell replaces it through std::min.
constexpr float kEmpty = 2; // beyond the far plane's 1
} // namespace

void OcclusionBuffer::Begin(const std::array<float, 16>& viewProj, Vec3 eye, int width,
                            int height) {
    m_ = viewProj;
    eye_ = eye;
    // At least one cell each way, so a minimised window of size 0 still gives a valid grid.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    depth_.assign(size_t(width_) * size_t(height_), kEmpty);
}

// Leaves the result undivided by w, because both callers must test against the near plane first;
// past it the division would mirror or blow up the point.
OcclusionBuffer::Clip OcclusionBuffer::Project(Vec3 p) const {
    const auto& m = m_;
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14],
            m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
}

void OcclusionBuffer::AddBox(Vec3 c, Vec3 x, Vec3 y, Vec3 z) {
    const Vec3 axes[3] = {x, y, z};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n = axes[a] * s, fc = c + n;
            // The faces turned away lie behind the ones turned toward the eye.
            if (Dot(eye_ - fc, n) <= 0) continue;
            // The other two axes span the face: for a = 2 they are x and y. The corners then run
            // round the rim, which the cutting and the edge tests in AddFace rely on.
            Vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            const Vec3 corners[4] = {fc - u - v, fc + u - v, fc + u + v, fc - u + v};
            AddFace(corners);
        }
}

void OcclusionBuffer::AddFace(const Vec3 (&corners)[4]) {
    // Cut at the near plane (z >= -w in clip space), then to the buffer's cells.
    Clip in[4], out[5];
    for (int i = 0; i < 4; ++i)
        in[i] = Project(corners[i]);
    // Walks the rim and keeps the corners in front, adding a point wherever an edge crosses the
    // plane. One plane adds at most one corner to a convex quad, hence room for five.
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const Clip &p = in[i], &q = in[(i + 1) % 4];
        float dp = p.z + p.w, dq = q.z + q.w;
        if (dp >= 0) out[n++] = p;
        if ((dp >= 0) != (dq >= 0)) {
            // The signs differ here, so the divisor is not zero. With dp = 1 and dq = -3, t is
            // 0.25 and the new point has z + w = 0, exactly on the plane.
            float t = dp / (dp - dq);
            out[n++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t,
                        p.w + (q.w - p.w) * t};
        }
    }
    if (n < 3) return;
    float sx[5], sy[5], sz[5];
    for (int i = 0; i < n; ++i) {
        if (out[i].w <= 1e-6f) return;
        sx[i] = (out[i].x / out[i].w * 0.5f + 0.5f) * float(width_);
        sy[i] = (out[i].y / out[i].w * 0.5f + 0.5f) * float(height_);
        sz[i] = out[i].z / out[i].w;
    }
    // Twice the signed area; its sign tells which way the corners run on screen, and `side` turns
    // the edge functions so that inside is positive either way.
    float area = 0;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        area += sx[i] * sy[j] - sx[j] * sy[i];
    }
    if (std::fabs(area) < 1e-3f) return; // edge on
    const float side = area > 0 ? 1.0f : -1.0f;
    // Inside an edge is e >= 0, e = a x + b y + c; a cell lies wholly inside when its
    // centre is at least half its extent along the edge's normal in.
    float ea[5], eb[5], ec[5], margin[5];
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        float dx = sx[j] - sx[i], dy = sy[j] - sy[i];
        ea[i] = -dy * side;
        eb[i] = dx * side;
        ec[i] = (dy * sx[i] - dx * sy[i]) * side;
        // For the edge (0,0) to (4,0) with side 1, e is 4y and the margin 2, so a cell centred at
        // y = 0.5 just passes: it touches the edge without crossing it.
        margin[i] = 0.5f * (std::fabs(ea[i]) + std::fabs(eb[i]));
    }
    // The face's plane in depth, from its widest corner triangle.
    int best = 1;
    // The determinant is divided by below, so the largest one in the fan round corner 0 keeps the
    // rounding error small.
    float bestDet = 0;
    for (int i = 1; i + 1 < n; ++i) {
        float d = (sx[i] - sx[0]) * (sy[i + 1] - sy[0]) - (sx[i + 1] - sx[0]) * (sy[i] - sy[0]);
        if (std::fabs(d) > std::fabs(bestDet)) bestDet = d, best = i;
    }
    if (std::fabs(bestDet) < 1e-6f) return;
    const float x1 = sx[best] - sx[0], y1 = sy[best] - sy[0], z1 = sz[best] - sz[0];
    const float x2 = sx[best + 1] - sx[0], y2 = sy[best + 1] - sy[0], z2 = sz[best + 1] - sz[0];
    // Cramer's rule for the depth slopes per cell in x and y. Depth after the division by w is
    // linear across the screen, so one plane describes the whole face.
    const float A = (z1 * y2 - z2 * y1) / bestDet, B = (x1 * z2 - x2 * z1) / bestDet;
    const float C = sz[0] - A * sx[0] - B * sy[0];
    const float reach = 0.5f * (std::fabs(A) + std::fabs(B)); // the farthest in a cell

    float lox = sx[0], hix = sx[0], loy = sy[0], hiy = sy[0];
    for (int i = 1; i < n; ++i) {
        lox = std::min(lox, sx[i]), hix = std::max(hix, sx[i]);
        loy = std::min(loy, sy[i]), hiy = std::max(hiy, sy[i]);
    }
    const int x0 = std::max(int(std::floor(lox)), 0), xe = std::min(int(std::ceil(hix)), width_);
    const int y0 = std::max(int(std::floor(loy)), 0), ye = std::min(int(std::ceil(hiy)), height_);
    for (int y = y0; y < ye; ++y) {
        const float cy = float(y) + 0.5f;
        float* row = &depth_[size_t(y) * size_t(width_)];
        for (int x = x0; x < xe; ++x) {
            const float cx = float(x) + 0.5f;
            bool inside = true;
            for (int i = 0; i < n && inside; ++i)
                inside = ea[i] * cx + eb[i] * cy + ec[i] >= margin[i];
            if (!inside) continue;
            // The nearest occluder wins, so boxes may be added in any order.
            row[x] = std::min(row[x], A * cx + B * cy + C + reach);
        }
    }
}

bool OcclusionBuffer::Hidden(Vec3 lo, Vec3 hi) const {
    float lox = 1e30f, hix = -1e30f, loy = 1e30f, hiy = -1e30f, nearest = 1e30f;
    for (int i = 0; i < 8; ++i) {
        Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        Clip q = Project(p);
        if (q.z + q.w < 0 || q.w <= 1e-6f) return false; // reaches past the near plane
        float x = (q.x / q.w * 0.5f + 0.5f) * float(width_);
        float y = (q.y / q.w * 0.5f + 0.5f) * float(height_);
        lox = std::min(lox, x), hix = std::max(hix, x);
        loy = std::min(loy, y), hiy = std::max(hiy, y);
        nearest = std::min(nearest, q.z / q.w);
    }
    // Every cell the box's outline may touch.
    const int x0 = std::max(int(std::floor(lox)), 0),
              xe = std::min(int(std::floor(hix)) + 1, width_);
    // Floor plus one takes in a cell the outline merely touches: a top of 4.0 gives ye = 5 and so
    // tests row 4, where ceil would stop before it.
    const int y0 = std::max(int(std::floor(loy)), 0),
              ye = std::min(int(std::floor(hiy)) + 1, height_);
    if (x0 >= xe || y0 >= ye) return false; // off the buffer: the frustum's business
    for (int y = y0; y < ye; ++y) {
        const float* row = &depth_[size_t(y) * size_t(width_)];
        // One cell that is open, or no nearer than the box, settles it; equal depths count as
        // visible.
        for (int x = x0; x < xe; ++x)
            if (row[x] >= nearest) return false;
    }
    return true;
}

} // namespace sneak::client
