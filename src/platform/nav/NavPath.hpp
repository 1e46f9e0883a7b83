#pragma once

#include "platform/math/Vec3.hpp"

#include <array>
#include <vector>

namespace sneak {

// complete: reaches the point; partial: ends at the reachable point nearest to it (the
// point lies on a part of the mesh that cannot be reached); invalid: no path (the start
// or the point is off the mesh).
enum class NavPathStatus { Complete, Partial, Invalid };

template <class E>
struct EnumNames;
template <>
struct EnumNames<NavPathStatus> {
    static constexpr std::array names = {"complete", "partial", "invalid"};
};

// A computed path: its corners from the start to its end, and its status. Reusing one
// object keeps its storage, so recomputing into it allocates nothing.
class NavPath {
public:
    NavPath() { corners.reserve(32); }

    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;

    float Length() const {
        float len = 0;
        for (size_t i = 1; i < corners.size(); ++i)
            len += Distance(corners[i - 1], corners[i]);
        return len;
    }
    void Clear() {
        status = NavPathStatus::Invalid;
        corners.clear();
    }
};

} // namespace sneak
