#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// A zombie: once the player comes within sight range it walks to him on the navigation
// mesh and, within reach, calls the zombie mode's GameLose (once).
class ZombieChaser : public Component {
public:
    Ref<SceneObject> target;      // the player
    float sightRange = 12;        // world units; beyond it the zombie stands
    float reach = 1.2f;           // world units between the two that count as contact
    float repathInterval = 0.25f; // seconds of scaled time between new destinations

    void OnFrame() override;
    bool HasCaught() const { return caught_; }
    bool IsChasing() const { return chasing_; }

    static void Reflect(TypeBuilder<ZombieChaser>& t) {
        t.Field("target", &ZombieChaser::target)
            .Field("sightRange", &ZombieChaser::sightRange)
            .Field("reach", &ZombieChaser::reach)
            .Field("repathInterval", &ZombieChaser::repathInterval);
    }

private:
    float sinceRepath_ = 1e9f;
    bool caught_ = false;
    bool chasing_ = false; // once it has seen the player it keeps after him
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
