/*
 * Registers the scenario check that compares a rigid body's current velocity with an expected
 * vector. The expected values are parsed before the body is looked up, so a malformed line fails
 * on that first.
 */
#include "platform/app/PhysicsCommands.hpp"

#include "platform/app/Scenario.hpp"
#include "platform/physics/RigidBody.hpp"

namespace sneak {

namespace {

using R = ScenarioRunner;

bool ExpectVelocity(R& runner, const ScenarioLine& line, std::string& error) {
    Vec3 want;
    double tolerance = 0.01;
    if (!runner.ParseVec3Expectation(line, want, tolerance, error)) return false;
    RigidBody* body = runner.ResolveAs<RigidBody>(line.words[1], error);
    if (!body) return false;
    return R::ExpectNear("velocity", want, body->Velocity(), tolerance, error);
}

} // namespace

void RegisterPhysicsCommands() {
    R::RegisterCommand(
        "expect-velocity",
        "expect velocity @BODY X Y Z [TOLERANCE]  # units a second; TOLERANCE 0.01 if not given",
        ExpectVelocity);
}

} // namespace sneak
