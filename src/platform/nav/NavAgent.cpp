/*
 * Moves a scene object along a Detour path corridor. SetDestination only records a target and
 * marks the path pending; Move then computes the path, steps along its corners, and writes back
 * position, heading, velocity and remaining distance. Place ties the state to one mesh by seating
 * the corridor on it, and must succeed before any path work. Polygon references hold only for the
 * mesh they came from, so SetDestination and Move compare the stored mesh with the live one and
 * place the agent again when they differ.
 */
#include "platform/nav/NavAgent.hpp"

#include "platform/log/Log.hpp"
#include "platform/nav/NavInternal.hpp"
#include "platform/nav/NavigationSystem.hpp"
#include "platform/object/SceneObject.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kArrived = 1e-4f;
} // namespace

NavAgent::NavAgent() = default;
NavAgent::~NavAgent() = default;

const NavMesh* NavAgent::LiveMesh() const {
    return system_ ? system_->Mesh() : nullptr;
}

Vec3 NavAgent::MeshPosition() const {
    return Object().Position() - Vec3{0, baseOffset, 0};
}

// Clears the path before looking for the mesh, so a failure leaves the agent unplaced and idle
// rather than following old polygons.
bool NavAgent::Place(Vec3 position) {
    NavAgentState& st = *state_;
    st.placed = false;
    st.hasPath = false;
    st.pending = false;
    st.status = NavPathStatus::Invalid;
    st.remaining = kInfinity;
    st.velocity = {};
    const NavMesh* mesh = LiveMesh();
    if (!mesh) return false;
    NavMesh::Impl& m = mesh->Internal();
    float p[3], nearest[3];
    ToDt(position, p);
    dtPolyRef ref = m.Nearest(p, nearest);
    if (!ref) {
        // Move retries placement on each call, so the flag keeps an agent off the mesh from
        // flooding the log.
        if (!st.warnedOffMesh)
            Log::Warning("navigation agent \"" + Object().Path() +
                         "\" is not on the navigation mesh");
        st.warnedOffMesh = true;
        return false;
    }
    st.corridor.reset(ref, nearest);
    st.mesh = mesh;
    st.placed = true;
    Object().SetPosition(FromDt(nearest) + Vec3{0, baseOffset, 0});
    // Read back what the object reports, since Move compares against this to notice outside moves.
    st.written = Object().Position();
    return true;
}

void NavAgent::OnEnable() {
    NavigationSystem* navigation = Service<NavigationSystem>();
    if (!navigation) return;
    // The state survives disabling, so the corridor is allocated once and reused on the next
    // enable.
    if (!state_) {
        state_ = std::make_unique<NavAgentState>();
        state_->corridor.init(kMaxPathPolys);
    }
    system_ = navigation;
    system_->Add(*this);
    if (LiveMesh()) Place(MeshPosition());
}

void NavAgent::OnDisable() {
    if (system_) system_->Remove(*this);
    system_ = nullptr;
    if (state_) {
        state_->placed = false;
        state_->hasPath = false;
        state_->pending = false;
        state_->remaining = kInfinity;
        state_->velocity = {};
    }
}

bool NavAgent::SetDestination(Vec3 target) {
    const NavMesh* mesh = LiveMesh();
    if (!mesh || !state_) return false;
    NavAgentState& st = *state_;
    if ((!st.placed || st.mesh != mesh) && !Place(MeshPosition())) return false;
    float p[3], nearest[3];
    ToDt(target, p);
    dtPolyRef ref = mesh->Internal().Nearest(p, nearest);
    if (!ref) return false;
    // The caller's own point is kept for Destination(); the path aims at destPos, the nearest
    // point on the mesh.
    st.destination = target;
    st.destRef = ref;
    dtVcopy(st.destPos, nearest);
    st.pending = true;
    return true;
}

Vec3 NavAgent::Destination() const {
    return state_ ? state_->destination : Vec3{};
}

bool NavAgent::PathPending() const {
    return state_ && state_->pending;
}

bool NavAgent::HasPath() const {
    return state_ && state_->hasPath;
}

float NavAgent::RemainingDistance() const {
    // While a new path is pending, `remaining` still holds the old path's length, so it is hidden.
    if (!state_ || state_->pending || !state_->hasPath) return kInfinity;
    return state_->remaining;
}

NavPathStatus NavAgent::PathStatus() const {
    return state_ && state_->hasPath ? state_->status : NavPathStatus::Invalid;
}

bool NavAgent::CalculatePath(Vec3 target, NavPath& path) const {
    const NavMesh* mesh = LiveMesh();
    if (!mesh) {
        path.Clear();
        return false;
    }
    Vec3 from = state_ && state_->placed && state_->mesh == mesh ? FromDt(state_->corridor.getPos())
                                                                 : MeshPosition();
    return mesh->CalculatePath(from, target, path) != NavPathStatus::Invalid;
}

void NavAgent::ResetPath() {
    if (!state_) return;
    NavAgentState& st = *state_;
    st.hasPath = false;
    st.pending = false;
    st.status = NavPathStatus::Invalid;
    st.remaining = kInfinity;
    st.velocity = {};
    // Shrinks the corridor to the polygon underfoot, so the agent stays placed and can take a new
    // destination.
    if (st.placed) st.corridor.reset(st.corridor.getFirstPoly(), st.corridor.getPos());
}

bool NavAgent::Warp(Vec3 position) {
    return state_ && LiveMesh() && Place(position);
}

bool NavAgent::IsOnNavMesh() const {
    return state_ && state_->placed && state_->mesh == LiveMesh() && LiveMesh();
}

Vec3 NavAgent::Velocity() const {
    return state_ ? state_->velocity : Vec3{};
}

void NavAgent::ComputePath() {
    NavAgentState& st = *state_;
    NavMesh::Impl& m = st.mesh->Internal();
    st.pending = false;
    int count = 0;
    float reached[3];
    NavPathStatus status = m.FindPolys(st.corridor.getFirstPoly(), st.corridor.getPos(), st.destRef,
                                       st.destPos, count, reached);
    if (status == NavPathStatus::Invalid) {
        st.hasPath = false;
        st.status = status;
        st.remaining = kInfinity;
        return;
    }
    // The corridor ends at the point the search reached, which need not be destPos.
    st.corridor.setCorridor(reached, m.polys, count);
    st.hasPath = true;
    st.status = status;
    st.remaining = m.StraightLength(st.corridor.getPos(), st.corridor.getTarget(),
                                    st.corridor.getPath(), st.corridor.getPathCount());
}

void NavAgent::Turn(Vec3 direction, float dt) {
    direction.y = 0;
    if (!updateRotation || direction.LengthSquared() < 1e-8f) return;
    float target = std::atan2(direction.x, direction.z) * kRadToDeg;
    float current = Object().EulerAngles().y;
    // The remainder picks the shorter turn: from 350 to 10 the difference of -340 becomes 20.
    float delta = std::remainder(target - current, 360.0f);
    float maxStep = std::max(angularSpeed, 0.0f) * dt;
    float yaw = current + std::clamp(delta, -maxStep, maxStep);
    Object().SetRotation(Quat::Euler({0, yaw, 0}));
}

void NavAgent::Move(float dt) {
    NavAgentState& st = *state_;
    // Zeroed first, so the early returns below leave a resting agent with no velocity.
    st.velocity = {};
    const NavMesh* mesh = LiveMesh();
    if (!mesh) return;
    if ((!st.placed || st.mesh != mesh) && !Place(MeshPosition())) return;
    // Moved from outside (a warp by the game): carry on from there.
    if (Distance(Object().Position(), st.written) > 1e-3f) {
        // Place drops the path, so remember that there was one and have it computed again from the
        // new spot.
        bool hadPath = st.hasPath || st.pending;
        if (!Place(MeshPosition())) return;
        st.pending = hadPath;
    }
    if (st.pending) ComputePath();
    // A held agent still gets its path computed above. The negated test also turns away a NaN dt,
    // and dt is a divisor below.
    if (!st.hasPath || isStopped || !(dt > 0)) return;

    float stop = std::max(stoppingDistance, 0.0f);
    float left = st.remaining - stop;
    if (left <= kArrived) return;
    float v = std::max(speed, 0.0f);
    // The highest speed from which the agent can still brake in the distance left, sqrt(2 * a *
    // d): at acceleration 8 with 0.25 left it is 2. The floor of 0.01 keeps the limit from being
    // zero.
    if (autoBraking) v = std::min(v, std::sqrt(2 * std::max(acceleration, 0.01f) * left));
    float step = std::min(v * dt, left);

    NavMesh::Impl& m = mesh->Internal();
    Vec3 start = FromDt(st.corridor.getPos());
    float corners[3 * 4];
    unsigned char flags[4];
    dtPolyRef refs[4];
    // One step may round several corners: a step of 1 with a corner 0.4 away goes there and
    // carries 0.6 on. Eight passes bound the work.
    for (int i = 0; i < 8 && step > 1e-6f; ++i) {
        int n = st.corridor.findCorners(corners, flags, refs, 4, m.query, &m.filter);
        Vec3 pos = FromDt(st.corridor.getPos());
        Vec3 corner = n > 0 ? FromDt(corners) : FromDt(st.corridor.getTarget());
        bool last = n == 0 || (flags[0] & DT_STRAIGHTPATH_END);
        float d = Distance(pos, corner);
        Vec3 next = corner;
        if (d > step) {
            next = pos + (corner - pos) * (step / d);
            step = 0;
        } else {
            step -= d;
        }
        float np[3];
        ToDt(next, np);
        st.corridor.movePosition(np, m.query, &m.filter);
        if (last && step > 0) break;
    }
    Vec3 end = FromDt(st.corridor.getPos());
    // Taken from the ground actually covered, as movePosition may stop short of the requested
    // point.
    st.velocity = (end - start) / dt;
    Turn(st.velocity, dt);
    Object().SetPosition(end + Vec3{0, baseOffset, 0});
    st.written = Object().Position();
    st.remaining = m.StraightLength(st.corridor.getPos(), st.corridor.getTarget(),
                                    st.corridor.getPath(), st.corridor.getPathCount());
}

} // namespace sneak
