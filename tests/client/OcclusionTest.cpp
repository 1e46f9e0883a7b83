/*
 * Checks which boxes an occlusion buffer reports as hidden behind walls. Each case draws its walls
 * into a fresh buffer from one fixed eye, then asks about an axis-aligned box given by its two
 * corners. A box counts as hidden only when walls cover it completely, so a partly visible one
 * must come back as not hidden.
 */
#include "client/Occlusion.hpp"
#include "client/Renderer.hpp"

#include <gtest/gtest.h>

namespace sneak::client {
namespace {

struct Wall {
    // `half` is measured from the centre: {5, 3, 0.2} is a wall 10 wide, 6 high and 0.4 thick.
    Vec3 center, half;
};

// From eye height 2 at the origin, looking along +z, 16:9 as the game draws.
OcclusionBuffer Buffer(std::initializer_list<Wall> walls) {
    View view;
    view.position = {0, 2, 0};
    view.rotation = Quat::Identity();
    view.nearPlane = 0.1f;
    view.farPlane = 200;
    OcclusionBuffer b;
    // 160 by 90 has the same 16:9 shape as the projection.
    b.Begin(ViewProjection(view, 16.0f / 9.0f), view.position, 160, 90);
    for (const Wall& w : walls)
        b.AddBox(w.center, {w.half.x, 0, 0}, {0, w.half.y, 0}, {0, 0, w.half.z});
    return b;
}

TEST(Occlusion, OnlyWhatTheWallsWhollyCoverIsHidden) {
    // A wall 10 wide ahead; two walls with a doorway between them; a long wall along the
    // right that runs past the eye, so it is cut at the near plane.
    const Wall ahead{{0, 2, 10}, {5, 3, 0.2f}};
    const Wall left{{-3, 2, 10}, {2.5f, 3, 0.2f}}, right{{3, 2, 10}, {2.5f, 3, 0.2f}};
    const Wall side{{1.5f, 2, 10}, {0.2f, 3, 20}};
    struct Case {
        const char* what;
        // An initializer_list does not own its walls: they live as long as `cases`, and a Case
        // copied out of it must not outlive them.
        std::initializer_list<Wall> walls;
        Vec3 center;
        float half;
        bool hidden;
    } cases[] = {
        {"nothing hides anything", {}, {0, 2, 15}, 0.5f, false},
        {"behind the wall", {ahead}, {0, 2, 15}, 0.5f, true},
        {"far behind the wall", {ahead}, {0, 2, 80}, 3, true},
        {"in front of the wall", {ahead}, {0, 2, 6}, 0.5f, false},
        {"behind it, past its end", {ahead}, {9, 2, 15}, 0.5f, false},
        {"behind it, a corner past its outline", {ahead}, {7.3f, 2, 15}, 0.5f, false},
        {"behind it, above its top", {ahead}, {0, 9, 15}, 0.5f, false},
        {"through the doorway", {left, right}, {0, 2, 15}, 0.2f, false},
        {"behind the left of the doorway", {left, right}, {-3, 2, 15}, 0.5f, true},
        {"behind a wall cut at the near plane", {side}, {5, 2, 6}, 0.5f, true},
        {"beside a wall cut at the near plane", {side}, {-1, 2, 6}, 0.5f, false},
        {"around the eye", {ahead}, {0, 2, 0}, 1, false},
    };
    for (const Case& c : cases) {
        OcclusionBuffer b = Buffer(c.walls);
        Vec3 h{c.half, c.half, c.half};
        EXPECT_EQ(b.Hidden(c.center - h, c.center + h), c.hidden) << c.what;
    }
}

TEST(Occlusion, AWallDoesNotHideItselfNorWhatTouchesItsFront) {
    const Wall ahead{{0, 2, 10}, {5, 3, 0.2f}};
    OcclusionBuffer b = Buffer({ahead});
    EXPECT_FALSE(b.Hidden(ahead.center - ahead.half, ahead.center + ahead.half));
    // The wall's front is at z 10 - 0.2 = 9.8, exactly where this box ends.
    EXPECT_FALSE(b.Hidden({-1, 0, 9.3f}, {1, 1, 9.8f})) << "a cabinet against the wall";
}

} // namespace
} // namespace sneak::client
