#pragma once

#include "platform/reflect/FieldTraits.hpp"

#include <cstdint>
#include <initializer_list>

namespace sneak {

inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// A set of layers (0–31), one bit per layer. In scene data it is either a list of layer
// numbers, [9, 12, 14], or the bits as one non-negative integer. Unset, it holds every layer.
struct LayerMask {
    uint32_t bits = kAllLayers;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t b) : bits(b) {}
    static constexpr LayerMask Of(std::initializer_list<int> layers) {
        uint32_t b = 0;
        for (int l : layers)
            if (l >= 0 && l < 32) b |= 1u << l;
        return LayerMask(b);
    }
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < 32 && (bits >> layer & 1u) != 0;
    }
    constexpr operator uint32_t() const { return bits; }
    constexpr bool operator==(const LayerMask&) const = default;
};

template <>
struct FieldTraits<LayerMask> {
    static const char* Kind() { return "layer mask"; }
    static bool Load(LayerMask& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(LayerMask v, std::string& out);
};

} // namespace sneak
