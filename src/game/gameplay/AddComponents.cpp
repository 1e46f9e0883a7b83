#include "game/gameplay/AddComponents.hpp"

#include "platform/object/SceneObject.hpp"
#include "platform/physics/Collision.hpp"
#include "platform/physics/RigidBody.hpp"

namespace sneak::game {

void AddComponents::OnFirstFrame() {
    if (!armed_) SetEnabled(false);
}

void AddComponents::Arm() {
    armed_ = true;
    SetEnabled(true);
}

void AddComponents::OnCollision(const Collision& collision) {
    if (collision.object && collision.object->tag == "Ground") AddRigidbody();
}

void AddComponents::AddRigidbody() {
    SceneObject& self = Object();
    // The count is read afresh each pass: adding a body may run callbacks that change
    // the children.
    for (size_t i = 0; i < self.ChildCount(); ++i) {
        SceneObject* part = self.Child(i);
        if (part && !part->GetComponent<RigidBody>()) part->AddComponent<RigidBody>();
    }
}

void AddComponents::Reflect(TypeBuilder<AddComponents>& t) {
    t.Op("Arm", &AddComponents::Arm);
}

} // namespace sneak::game
