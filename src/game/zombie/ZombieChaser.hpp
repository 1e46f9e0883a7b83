#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

#include <cstdint>

namespace sneak::game {

// A zombie: it sees the player only along a clear line within its sight range (walls
// block), chases him on the navigation mesh, goes on to where it saw him last when he
// slips out of sight, and after `giveUpAfter` seconds unseen walks back to its post.
// Within reach it calls the zombie mode's GameLose (once).
class ZombieChaser : public Component {
public:
    Ref<SceneObject> target;      // the player
    float sightRange = 24;        // world units
    float eyeHeight = 1.4f;       // above the zombie's origin, where its sight starts
    float reach = 2.2f;           // world units between the two that count as contact
    float repathInterval = 0.25f; // seconds of scaled time between new destinations
    float giveUpAfter = 4;        // seconds out of sight before it goes back
    int32_t sightLayers = -1;     // layer mask of what blocks or is seen (all)

    void OnFirstFrame() override;
    void OnFrame() override;
    bool HasCaught() const { return caught_; }
    bool IsChasing() const { return chasing_; }
    // A clear line from the eyes to the player within range, this frame.
    bool CanSeeTarget() const;

    static void Reflect(TypeBuilder<ZombieChaser>& t) {
        t.Field("target", &ZombieChaser::target)
            .Field("sightRange", &ZombieChaser::sightRange)
            .Field("eyeHeight", &ZombieChaser::eyeHeight)
            .Field("reach", &ZombieChaser::reach)
            .Field("repathInterval", &ZombieChaser::repathInterval)
            .Field("giveUpAfter", &ZombieChaser::giveUpAfter)
            .Field("sightLayers", &ZombieChaser::sightLayers)
            .Field("chasing", &ZombieChaser::chasing_)
            .Field("unseenFor", &ZombieChaser::unseenFor_);
    }

private:
    void GoTo(Vec3 destination);

    Vec3 post_;
    Vec3 lastSeen_;
    float sinceRepath_ = 1e9f;
    float unseenFor_ = 0;
    bool caught_ = false;
    bool chasing_ = false;
};

} // namespace sneak::game
