#include "game/GameTypes.hpp"

#include "platform/PlatformTypes.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

void RegisterAllTypes() {
    RegisterPlatformTypes();
    [[maybe_unused]] Registry& r = Registry::Get();
}

} // namespace sneak::game
