#include "game/GameTypes.hpp"

#include "game/frontend/SplashManager.hpp"
#include "platform/PlatformTypes.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

void RegisterAllTypes() {
    RegisterPlatformTypes();
    Registry& r = Registry::Get();
    r.Register<SplashManager>("SplashManager");
}

} // namespace sneak::game
