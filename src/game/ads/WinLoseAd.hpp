#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// A marker on win and lose panels; it does nothing.
class WinLoseAd : public Component {
public:
    bool WinPanel = false;
    static void Reflect(TypeBuilder<WinLoseAd>& t);
};

} // namespace sneak::game
