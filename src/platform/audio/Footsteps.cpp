/*
 * Plays a footstep each time the object has walked one stride, choosing the clip by the floor
 * below. Every late frame adds the horizontal distance moved; a full stride leads to a step, which
 * casts a ray down for the material and plays the matching clip as a one-shot on the object's
 * AudioSource.
 */
#include "platform/audio/Footsteps.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/audio/AudioSystem.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/time/Clock.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

namespace {
// A jump of more than this in one frame is a placement, not a walk.
constexpr float kTeleport = 3;
} // namespace

void Footsteps::Reflect(TypeBuilder<Footsteps>& t) {
    t.Field("strideLength", &Footsteps::strideLength)
        .Field("minSpeed", &Footsteps::minSpeed)
        .Field("floorDistance", &Footsteps::floorDistance)
        .Field("floorLayers", &Footsteps::floorLayers)
        .Field("clipPrefix", &Footsteps::clipPrefix)
        .Field("material", &Footsteps::material)
        .Field("volume", &Footsteps::volume)
        .Field("lastMaterial", &Footsteps::lastMaterial)
        .Field("steps", &Footsteps::steps);
}

void Footsteps::OnEnable() {
    // Makes the next frame only record the position, so movement while disabled is not counted.
    placed_ = false;
}

void Footsteps::OnLateFrame() {
    const Vec3 here = Object().Position();
    const Vec3 was = last_;
    last_ = here;
    // The stride grows with the body, so a scaled figure keeps its pace; the first step
    // comes half a stride after setting off.
    const float stride = std::max(strideLength * std::abs(Object().LossyScale().y), 0.05f);
    if (!placed_) {
        placed_ = true;
        travelled_ = 0.5f * stride;
        return;
    }
    const Clock* clock = GetServices().clock;
    const float dt = clock ? float(clock->ScaledDelta()) : 0.0f;
    // The position was already stored, so a move made while time stands still is not walked later.
    if (dt <= 0) return;
    // Height is left out, so falling or riding a lift makes no steps.
    const float moved = std::hypot(here.x - was.x, here.z - was.z);
    if (moved > kTeleport || moved / dt < minSpeed) {
        travelled_ = 0.5f * stride;
        return;
    }
    travelled_ += moved;
    if (travelled_ < stride) return;
    // Keeps the remainder for an even pace: with a stride of 0.8, reaching 0.9 leaves 0.1. Several
    // strides in one frame still give one step.
    travelled_ = std::fmod(travelled_, stride);
    Step();
}

// An empty result means no floor within reach, which Step takes as being in the air. Otherwise the
// nearest FloorMaterial, from the object hit up through its parents, decides, with this
// component's own material as the fallback.
std::string Footsteps::FloorBelow() const {
    PhysicsWorld* physics = GetServices().physics;
    if (!physics) return material;
    const SceneObject* body = &Object();
    const RigidBody* own = body->GetComponentInParent<RigidBody>();
    RaycastHit hit;
    if (!physics->Raycast(Object().Position(), {0, -1, 0}, floorDistance, floorLayers, hit,
                          QueryTriggers::Ignore, own))
        return {};
    for (const SceneObject* o = hit.object; o; o = o->Parent())
        if (const FloorMaterial* m = o->GetComponent<FloorMaterial>()) return m->material;
    return material;
}

void Footsteps::Step() {
    const std::string floor = FloorBelow();
    if (floor.empty()) return; // in the air
    AudioSource* source = GetComponent<AudioSource>();
    AudioSystem* audio = GetServices().audio;
    if (!source || !audio) {
        Log::Error("Footsteps \"" + Object().Path() + "\": no audio source on its object");
        return;
    }
    const AudioClip* clip = audio->Clips().Find(clipPrefix + floor);
    // A floor without a clip of its own falls back to the default material's, though
    // `lastMaterial` still records the real floor.
    if (!clip) clip = audio->Clips().Find(clipPrefix + material);
    if (!clip) {
        Log::Error("Footsteps \"" + Object().Path() + "\": no clip \"" + clipPrefix + floor + "\"");
        return;
    }
    lastMaterial = floor;
    ++steps;
    // The step is counted even when the source is disabled; testing here avoids a warning from
    // PlayOneShot at each step.
    if (source->IsActiveAndEnabled()) source->PlayOneShot(clip, volume);
}

} // namespace sneak
