/*
 * Poses a jointed figure in code, from how fast it moves and what its animator is doing. Each late
 * frame measures the speed over the ground, picks a mode from the animator's state and bools,
 * builds that mode's target pose and eases the current pose towards it before writing joint angles
 * and height. `phase_` carries the stride and `clock_` the breathing and shaking from frame to
 * frame. OnCreate has to run first, since it finds the joints and stores the rest position.
 */
#include "platform/anim/LimbRig.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/time/Clock.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

namespace {

constexpr float kPi = 3.14159265f;
// In the order of the joint constants: OnCreate puts the object found for entry j into joints_[j],
// which later receives angles[j]. Reordering one side alone would turn the wrong limbs.
constexpr const char* kJointNames[LimbRig::kJoints] = {
    "Torso", "Head", "ArmL", "ArmR", "ForearmL", "ForearmR", "LegL", "LegR", "ShinL", "ShinR"};
// A jump of more than this in one frame (in the figure's units) is a placement.
constexpr float kTeleport = 3;

// Signs, with the figure facing +z: a hanging limb swings forward with a negative x
// angle; the torso and head bow forward with a positive one; a left arm lifts sideways
// with a negative z angle, a right arm with a positive one.
constexpr float kForward = -1;

// Depth-first search that leaves out `o` itself. If a name occurs twice, the first one met wins;
// null means there is none.
SceneObject* FindBelow(const SceneObject& o, std::string_view name) {
    for (const auto& c : o.Children()) {
        if (c->Name() == name) return c.get();
        if (SceneObject* d = FindBelow(*c, name)) return d;
    }
    return nullptr;
}

bool Named(const std::vector<std::string>& names, std::string_view state) {
    return std::find(names.begin(), names.end(), state) != names.end();
}

// True when the animator is in one of `names` or has a bool of one of them set.
bool Holds(const Animator& a, const std::vector<std::string>& names) {
    if (const AnimatorState* s = a.CurrentState(); s && Named(names, s->name)) return true;
    // The kind is checked before GetBool, which logs a name that is unknown or belongs to a
    // trigger; this runs every frame.
    for (const std::string& n : names) {
        const int p = a.controller.FindParameter(n);
        if (p >= 0 && a.controller.parameters[size_t(p)].kind == ParameterKind::Bool &&
            a.GetBool(n))
            return true;
    }
    return false;
}

// Eases in and out with zero slope at both ends: 0.25 gives about 0.16, 0.5 gives 0.5. Times
// outside 0 to 1 hold the end values.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Blends each angle as a plain number, without taking the shorter way round: halfway from 170 to
// -170 is 0, not 180.
LimbRig::Pose Mix(const LimbRig::Pose& a, const LimbRig::Pose& b, float t) {
    LimbRig::Pose out;
    for (size_t i = 0; i < out.angles.size(); ++i)
        out.angles[i] = a.angles[i] + (b.angles[i] - a.angles[i]) * t;
    out.drop = a.drop + (b.drop - a.drop) * t;
    return out;
}

// Arms hanging a little away from the body, elbows a little bent.
LimbRig::Pose Stand() {
    LimbRig::Pose p;
    p.angles[LimbRig::ArmL] = {0, 0, -6};
    p.angles[LimbRig::ArmR] = {0, 0, 6};
    p.angles[LimbRig::ForearmL] = {kForward * 8, 0, 0};
    p.angles[LimbRig::ForearmR] = {kForward * 8, 0, 0};
    return p;
}

} // namespace

// `pose` and `speed` are results that OnLateFrame rewrites; the other fields are settings. `tint`
// is applied once, in OnCreate.
void LimbRig::Reflect(TypeBuilder<LimbRig>& t) {
    t.Field("strideLength", &LimbRig::strideLength)
        .Field("walkSpeed", &LimbRig::walkSpeed)
        .Field("walkSwing", &LimbRig::walkSwing)
        .Field("runSwing", &LimbRig::runSwing)
        .Field("blendRate", &LimbRig::blendRate)
        .Field("seatDrop", &LimbRig::seatDrop)
        .Field("armsForward", &LimbRig::armsForward)
        .Field("tint", &LimbRig::tint)
        .Field("runStates", &LimbRig::runStates)
        .Field("slapStates", &LimbRig::slapStates)
        .Field("sitStates", &LimbRig::sitStates)
        .Field("cryStates", &LimbRig::cryStates)
        .Field("yellStates", &LimbRig::yellStates)
        .Field("pose", &LimbRig::pose)
        .Field("speed", &LimbRig::speed);
}

// A joint that is not found leaves its entry empty and is skipped when posing. The tint multiplies
// the mesh colours in place, so a second run would tint them twice.
void LimbRig::OnCreate() {
    for (int j = 0; j < kJoints; ++j)
        if (SceneObject* o = FindBelow(Object(), kJointNames[j])) {
            joints_[size_t(j)] = o;
            rest_[size_t(j)] = o->LocalPosition();
        }
    restPosition_ = Object().LocalPosition();
    if (!(tint == Vec3{1, 1, 1})) {
        std::vector<Mesh*> meshes;
        Object().GetComponentsInChildren(meshes, true);
        for (Mesh* m : meshes)
            m->color = {m->color.x * tint.x, m->color.y * tint.y, m->color.z * tint.z};
    }
    now_ = Stand();
}

// Makes the next late frame take its own position as the starting point, so a move made while
// disabled does not count as speed.
void LimbRig::OnEnable() {
    placed_ = false;
}

// The order is the priority, as several bools can be set at once: with both a sit and a run bool
// set, the figure sits.
LimbRig::Mode LimbRig::Choose(const Animator* a) const {
    if (!a) return Mode::Gait;
    if (Holds(*a, slapStates)) return Mode::Slap;
    if (Holds(*a, sitStates)) return Mode::Sit;
    if (Holds(*a, cryStates)) return Mode::Cry;
    if (Holds(*a, yellStates)) return Mode::Yell;
    if (Holds(*a, runStates)) return Mode::Run;
    return Mode::Gait;
}

// Advances `phase_` in the gait modes, so it must be called once per frame. A mode changes only
// the joints it names; the others keep the standing pose.
LimbRig::Pose LimbRig::Target(Mode mode, const Animator* animator, float dt) {
    Pose p = Stand();
    const float wave = std::sin(clock_ * 2 * kPi * 0.25f); // slow breathing
    switch (mode) {
    case Mode::Gait:
    case Mode::Run: {
        const bool run = mode == Mode::Run;
        // One full cycle, a step with each leg, covers strideLength: at 0.7 units a second and a
        // stride of 1.4 it takes two seconds. The lower limit avoids dividing by zero.
        phase_ += 2 * kPi * speed * dt / std::max(strideLength, 0.05f);
        phase_ = std::fmod(phase_, 2 * kPi);
        // Standing still the swing dies away rather than freezing mid-stride.
        const float amount = std::clamp(speed / std::max(walkSpeed, 0.05f), 0.0f, 1.0f);
        const float swing = (run ? runSwing : walkSwing) * amount;
        const float s = std::sin(phase_), c = std::cos(phase_);
        p.angles[ArmL].x = p.angles[ArmR].x = kForward * armsForward;
        p.angles[LegL].x = kForward * swing * s;
        p.angles[LegR].x = -kForward * swing * s;
        // A knee bends while its leg swings through, and straightens to land.
        const float knee = (run ? 1.6f : 1.1f) * swing;
        // The thigh follows the sine, so the cosine tells its direction: above zero the left leg
        // is moving forward, below zero the right. At most one knee bends at a time.
        p.angles[ShinL].x = -kForward * knee * std::max(0.0f, c);
        p.angles[ShinR].x = -kForward * knee * std::max(0.0f, -c);
        const float armSwing = armsForward > 0 ? 0.2f : 0.8f;
        p.angles[ArmL].x += -kForward * armSwing * swing * s;
        p.angles[ArmR].x += kForward * armSwing * swing * s;
        const float elbow = run ? 75.0f : 12.0f + 10 * amount;
        p.angles[ForearmL].x = kForward * elbow;
        p.angles[ForearmR].x = kForward * elbow;
        // Breathing fades out as the stride grows. The head then turns back 60% of the torso's
        // bow, so the torso has to be set first: 12 degrees at a full run gives -7.2.
        p.angles[Torso] = {(run ? 12.0f : 3.0f) * amount + 1.5f * wave * (1 - amount),
                           4 * amount * s, 0};
        p.angles[Head].x = -p.angles[Torso].x * 0.6f;
        // The body rides a little lower at mid-stride, twice a cycle.
        p.drop = 0.03f * amount * std::abs(c) * (run ? 2.0f : 1.0f);
        break;
    }
    case Mode::Slap: {
        // Wind up above the shoulder, strike across at the hit, follow through, settle.
        const AnimatorState* state = animator ? animator->CurrentState() : nullptr;
        const float length =
            state && state->hasClip && state->clip.length > 0 ? state->clip.length : 1.0f;
        float hit = 0.4f * length;
        if (state && state->hasClip && !state->clip.events.empty())
            hit = state->clip.events.front().time;
        // Choose returns Slap only when there is an animator, so the pointer is not null here.
        const float t = float(animator->StateTime());
        Pose windUp = p, strike = p, through = p;
        windUp.angles[ArmR] = {kForward * 150, 0, 35};
        windUp.angles[ForearmR] = {kForward * 70, 0, 0};
        windUp.angles[Torso] = {-4, 25, 0};
        windUp.angles[ArmL] = {kForward * 20, 0, -15};
        strike.angles[ArmR] = {kForward * 85, -55, 0};
        strike.angles[ForearmR] = {kForward * 10, 0, 0};
        strike.angles[Torso] = {8, -30, 0};
        strike.angles[ArmL] = {kForward * -10, 0, -20};
        through.angles[ArmR] = {kForward * 60, -75, 0};
        through.angles[ForearmR] = {kForward * 25, 0, 0};
        through.angles[Torso] = {6, -35, 0};
        through.angles[ArmL] = strike.angles[ArmL];
        // Leaves at least 0.1 s to settle. Without a clip, length is 1 and hit 0.4: wind-up until
        // 0.32, strike until 0.4, follow-through until 0.6, back to standing by 1.
        const float settle = std::max(hit + 0.3f, length);
        if (t < 0.8f * hit)
            p = Mix(p, windUp, Smooth(t / (0.8f * hit)));
        else if (t < hit)
            p = Mix(windUp, strike, Smooth((t - 0.8f * hit) / (0.2f * hit)));
        else if (t < hit + 0.2f)
            p = Mix(strike, through, Smooth((t - hit) / 0.2f));
        else
            p = Mix(through, p, Smooth((t - hit - 0.2f) / std::max(settle - hit - 0.2f, 0.05f)));
        // Set after the mixing, which would otherwise overwrite it, so the legs stay braced for
        // the whole slap.
        p.angles[LegL].x = kForward * 12;
        p.angles[LegR].x = -kForward * 8;
        break;
    }
    case Mode::Sit:
        p.drop = seatDrop;
        p.angles[LegL] = {kForward * 90, 0, -4};
        p.angles[LegR] = {kForward * 90, 0, 4};
        p.angles[ShinL].x = -kForward * 90;
        p.angles[ShinR].x = -kForward * 90;
        p.angles[Torso].x = -6 + 1.5f * wave;
        p.angles[ArmL] = {kForward * 35, 0, -8};
        p.angles[ArmR] = {kForward * 35, 0, 8};
        p.angles[ForearmL].x = kForward * 40;
        p.angles[ForearmR].x = kForward * 40;
        break;
    case Mode::Cry: {
        // Hunched, face in the hands, shoulders shaking with the sobs.
        const float sob = std::sin(clock_ * 2 * kPi * 3.2f);
        p.angles[Torso] = {18 + 3 * sob, 0, 0};
        p.angles[Head].x = 25 + 4 * sob;
        p.angles[ArmL] = {kForward * 55, 18, -10};
        p.angles[ArmR] = {kForward * 55, -18, 10};
        p.angles[ForearmL].x = kForward * 115;
        p.angles[ForearmR].x = kForward * 115;
        p.angles[LegL].x = kForward * 4;
        p.angles[ShinL].x = -kForward * 6;
        p.angles[ShinR].x = -kForward * 6;
        break;
    }
    case Mode::Yell: {
        // Fists up and shaking, head thrown back, rocking on his heels.
        const float shake = std::sin(clock_ * 2 * kPi * 2.5f);
        p.angles[Torso] = {-6 + 3 * shake, 0, 0};
        p.angles[Head].x = -18 + 5 * shake;
        p.angles[ArmL] = {kForward * 150, 0, -25 + 8 * shake};
        p.angles[ArmR] = {kForward * 150, 0, 25 - 8 * shake};
        // The forearms shake in opposition: when one is bent by 75 degrees the other is at 25.
        p.angles[ForearmL].x = kForward * (50 + 25 * shake);
        p.angles[ForearmR].x = kForward * (50 - 25 * shake);
        p.angles[LegL] = {kForward * 5, 0, -6};
        p.angles[LegR] = {-kForward * 5, 0, 6};
        break;
    }
    }
    return p;
}

void LimbRig::OnLateFrame() {
    const Clock* clock = GetServices().clock;
    const float dt = clock ? float(clock->ScaledDelta()) : 0.0f;
    const Vec3 here = Object().Position();
    // Speed is measured in the figure's own units, so a figure at scale 2 that moves 2 units has
    // moved 1. The floor avoids dividing by zero.
    const float scale = std::max(std::abs(Object().LossyScale().y), 1e-6f);
    if (!placed_) {
        placed_ = true;
        last_ = here;
    }
    // With no time passed, speed keeps its value. A placement counts as standing still. At 60
    // frames a second a fifth of the gap to the measured speed closes each frame.
    if (dt > 0) {
        const float moved = std::hypot(here.x - last_.x, here.z - last_.z) / scale;
        const float measured = moved > kTeleport ? 0.0f : moved / dt;
        // Nav agents move in steps of their own: smooth what a frame sees.
        speed += (measured - speed) * std::min(1.0f, dt * 12);
    }
    last_ = here;
    clock_ += dt;

    Animator* animator = Object().GetComponentInParent<Animator>();
    const Mode mode = Choose(animator);
    // Indexed by Mode, so the names must keep that enum's order.
    static constexpr const char* kPoseNames[] = {"walk", "run", "slap", "sit", "cry", "yell"};
    pose = mode == Mode::Gait && speed < 0.1f ? "idle" : kPoseNames[int(mode)];
    const Pose target = Target(mode, animator, dt);
    // The gait and the slap are timed poses of their own and follow closely; the held
    // poses ease in.
    const bool timed = mode == Mode::Gait || mode == Mode::Run || mode == Mode::Slap;
    // With a blendRate of 8 at 60 frames a second, a timed pose closes 40% of the gap each frame
    // and a held one about 13%.
    const float follow = std::min(1.0f, dt * blendRate * (timed ? 3.0f : 1.0f));
    now_ = Mix(now_, target, dt > 0 ? follow : 0.0f);

    for (size_t j = 0; j < joints_.size(); ++j)
        if (SceneObject* o = joints_[j].Get()) o->SetLocalEulerAngles(now_.angles[j]);
    // Starts from the stored rest position each time, so the drop does not add up. It also
    // overwrites other changes to this object's local position, so the figure has to be moved
    // through a parent.
    Object().SetLocalPosition(restPosition_ - Vec3{0, now_.drop, 0});
}

} // namespace sneak
