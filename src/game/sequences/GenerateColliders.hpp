#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// A scene-authoring tool: gives every mesh below it a mesh collider (or takes the
// colliders away), then removes itself.
class GenerateColliders : public Component {
public:
    void GanerateColliders();
    void RemoveColliders();

    static void Reflect(TypeBuilder<GenerateColliders>& t) {
        t.Op("GanerateColliders", &GenerateColliders::GanerateColliders)
            .Op("RemoveColliders", &GenerateColliders::RemoveColliders);
    }
};

} // namespace sneak::game
