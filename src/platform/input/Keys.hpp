#pragma once

#include "platform/reflect/FieldTraits.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace sneak {

// The keys the game may bind; the desktop client maps its device codes onto them.
// clang-format off
enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Enter, Escape, Tab, Backspace,
    Up, Down, Left, Right,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

template <>
struct EnumNames<Key> {
    static constexpr std::array names = {
        "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
        "space", "enter", "escape", "tab", "backspace",
        "up", "down", "left", "right",
        "left-shift", "right-shift", "left-ctrl", "right-ctrl", "left-alt", "right-alt",
        "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
};
// clang-format on

inline constexpr size_t kKeyCount = EnumNames<Key>::names.size();
static_assert(size_t(Key::F12) + 1 == kKeyCount, "every key has a name");

enum class MouseButton { Left, Right, Middle };

template <>
struct EnumNames<MouseButton> {
    static constexpr std::array names = {"left", "right", "middle"};
};

inline constexpr size_t kMouseButtonCount = EnumNames<MouseButton>::names.size();

// The key or button of that name, for scripts and key bindings in data.
template <class E>
std::optional<E> EnumFromName(std::string_view name) {
    const auto& names = EnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) return E(i);
    return std::nullopt;
}

} // namespace sneak
