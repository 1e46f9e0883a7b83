#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {

// A "Settings" button's target: `Open()` asks the application for the settings screen,
// which the desktop client shows over the scene.
class SettingsLink : public Component {
public:
    void Open();

    static void Reflect(TypeBuilder<SettingsLink>& t) { t.Op("Open", &SettingsLink::Open); }
};

} // namespace sneak
