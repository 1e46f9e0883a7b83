#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/Text.hpp"

#include <cstdint>

namespace sneak::game {

// The gate of a night: closed by `gate` (a barrier) until `keysNeeded` keys are found;
// each key's trigger calls KeyFound. The label shows what is left.
class ZombieGate : public Component {
public:
    Ref<SceneObject> gate;
    int32_t keysNeeded = 1;
    Ref<Text> keysText;

    void OnFirstFrame() override;
    void KeyFound();

    static void Reflect(TypeBuilder<ZombieGate>& t) {
        t.Field("gate", &ZombieGate::gate)
            .Field("keysNeeded", &ZombieGate::keysNeeded)
            .Field("keysText", &ZombieGate::keysText)
            .Field("keysFound", &ZombieGate::found_);
        t.Op("KeyFound", &ZombieGate::KeyFound);
    }

private:
    void Show();
    int32_t found_ = 0;
};

} // namespace sneak::game
