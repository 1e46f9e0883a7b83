#pragma once

#include "platform/math/Vec3.hpp"

#include <array>
#include <cstddef>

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

// The corners of a path, held in place: a path made for one question and dropped (a
// chase step's) costs the heap nothing.
class NavCorners {
public:
    static constexpr size_t kCapacity = 256;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    // Up to kCapacity; the new corners are zero.
    void resize(size_t n) {
        n = n < kCapacity ? n : kCapacity;
        for (size_t i = size_; i < n; ++i)
            items_[i] = {};
        size_ = n;
    }
    Vec3& operator[](size_t i) { return items_[i]; }
    const Vec3& operator[](size_t i) const { return items_[i]; }
    const Vec3& front() const { return items_[0]; }
    const Vec3& back() const { return items_[size_ - 1]; }
    const Vec3* data() const { return items_.data(); }
    const Vec3* begin() const { return items_.data(); }
    const Vec3* end() const { return items_.data() + size_; }

private:
    std::array<Vec3, kCapacity> items_;
    size_t size_ = 0;
};

// A computed path: its corners from the start to its end, and its status.
class NavPath {
public:
    NavPathStatus status = NavPathStatus::Invalid;
    NavCorners corners;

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
