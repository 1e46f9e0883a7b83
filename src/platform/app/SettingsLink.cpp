/*
 * Relays the button's press to the Application service; without one, nothing happens.
 */
#include "platform/app/SettingsLink.hpp"

#include "platform/application/Application.hpp"

namespace sneak {

void SettingsLink::Open() {
    if (Application* app = Service<Application>()) app->RequestSettings();
}

} // namespace sneak
