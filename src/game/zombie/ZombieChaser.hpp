#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// A zombie: walks to the player on the navigation mesh and, once within reach, calls
// the zombie mode's GameLose (once).
class ZombieChaser : public Component {
public:
    Ref<SceneObject> target;      // the player
    float reach = 1.2f;           // world units between the two that count as contact
    float repathInterval = 0.25f; // seconds of scaled time between new destinations

    void OnFrame() override;
    bool HasCaught() const { return caught_; }

    static void Reflect(TypeBuilder<ZombieChaser>& t) {
        t.Field("target", &ZombieChaser::target)
            .Field("reach", &ZombieChaser::reach)
            .Field("repathInterval", &ZombieChaser::repathInterval);
    }

private:
    float sinceRepath_ = 1e9f;
    bool caught_ = false;
};

// The goal of a zombie level: the player entering it wins the level (once).
class ZombieGoal : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<ZombieGoal>&) {}

private:
    bool reached_ = false;
};

} // namespace sneak::game
