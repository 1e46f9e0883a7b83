#include "platform/PlatformTypes.hpp"

#include "platform/reflect/Registry.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"

namespace sneak {

void RegisterPlatformTypes() {
    Registry& r = Registry::Get();
    r.Register<Text>("Text");
    r.Register<Button>("Button");
    r.Register<Mesh>("Mesh");
    r.AddObjectKey("mesh", "Mesh");
}

} // namespace sneak
