#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <array>
#include <string>
#include <vector>

namespace sneak {

class Animator;

// Poses a jointed figure from the animator above it and how fast it moves. The joints
// are objects below this one, found by name: "Torso", "Head", "ArmL", "ArmR",
// "ForearmL", "ForearmR", "LegL", "LegR", "ShinL", "ShinR" (a missing one is left
// alone). Each joint's origin is its pivot (hip, knee, shoulder, elbow, neck), and a
// limb hangs down from it with the figure facing +z.
//
// Standing, walking and running are one gait: the legs swing a full cycle every
// `strideLength` travelled, so the feet keep pace with the body whatever its speed, and
// swing wider up to `walkSpeed`; running states swing wider still, bend the elbows and
// lean in. A slap state raises the right arm and lands its swing at the first event of
// the state's clip (where the hit is heard). Sitting, crying and yelling hold poses of
// their own, chosen by the current state's name or a bool parameter of that name that
// is set. Lengths and speeds are in this object's own units, so the figure keeps its
// stride at any scale.
class LimbRig : public Component {
public:
    float strideLength = 1.4f; // travel for a full cycle of both legs
    float walkSpeed = 2.5f;    // speed of the full walking swing
    float walkSwing = 28;      // degrees of each leg forward and back
    float runSwing = 42;
    float blendRate = 10;   // how fast one pose gives way to the next, per second
    float seatDrop = 0.47f; // how far the hips come down to sit
    // Arms held out ahead by this many degrees whatever the gait (a sleepwalker's).
    float armsForward = 0;
    // Multiplies the colour of every mesh of the figure once, when it is made, so one
    // figure serves in other clothes and skins.
    Vec3 tint{1, 1, 1};
    std::vector<std::string> runStates{"Run", "Running"};
    std::vector<std::string> slapStates{"Attack", "Attacking"};
    std::vector<std::string> sitStates{"Sit"};
    std::vector<std::string> cryStates{"Cry"};
    std::vector<std::string> yellStates{"Yelling"};

    // What the figure does now: "idle", "walk", "run", "slap", "sit", "cry" or "yell".
    std::string pose = "idle";
    float speed = 0; // horizontal, in its own units a second

    void OnCreate() override;
    void OnEnable() override;
    void OnLateFrame() override;

    static void Reflect(TypeBuilder<LimbRig>& t);

    enum Joint { Torso, Head, ArmL, ArmR, ForearmL, ForearmR, LegL, LegR, ShinL, ShinR, kJoints };
    struct Pose {
        std::array<Vec3, kJoints> angles{}; // Euler degrees of each joint
        float drop = 0;                     // the figure lowered by this much
    };

private:
    enum class Mode { Gait, Run, Slap, Sit, Cry, Yell };
    Mode Choose(const Animator* animator) const;
    Pose Target(Mode mode, const Animator* animator, float dt);

    std::array<Ref<SceneObject>, kJoints> joints_;
    std::array<Vec3, kJoints> rest_{}; // joint positions as built
    Vec3 restPosition_;
    Pose now_;
    Vec3 last_;
    bool placed_ = false;
    float phase_ = 0; // radians of the gait cycle
    float clock_ = 0; // seconds, for the shaking of crying and yelling
};

} // namespace sneak
