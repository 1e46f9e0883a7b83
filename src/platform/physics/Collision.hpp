#pragma once

#include "platform/math/Vec3.hpp"

#include <string>

namespace sneak {

class Collider;
class RigidBody;
class SceneObject;

// A contact that began in the last physics step, as seen from one side of it.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    SceneObject* object = nullptr;    // the other collider's object
    RigidBody* rigidBody = nullptr;   // the other collider's body, if it has one
    Collider* thisCollider = nullptr; // our own collider in the contact
    Vec3 point;                       // a contact point, in world space
    Vec3 normal;                      // from the other collider toward ours
    Vec3 relativeVelocity;            // our velocity minus the other's

    const std::string& Tag() const;
};

} // namespace sneak
