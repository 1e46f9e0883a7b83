// The level bot: sees what a player sees (where things are, which buttons show) and
// acts only through the player's inputs, so a won run proves the level can be won.

#include "Bot.hpp"

#include "game/ai/DoorController.hpp"
#include "game/ai/EnemyController.hpp"
#include "game/core/Keys.hpp"
#include "game/core/SceneNames.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/LevelParts.hpp"
#include "game/gameplay/PerfomTasks.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "game/gameplay/UIManager.hpp"
#include "platform/app/Engine.hpp"
#include "platform/camera/Camera.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/physics/BodyController.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/ui/Button.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

namespace sneak::bot {

using namespace game;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDeg = 180.0f / kPi;
constexpr double kProgressEvery = 5.0; // seconds between progress lines
constexpr double kStuckAfter = 6.0;    // seconds without getting closer
constexpr int kRepathsBeforeStuck = 3;
// The house is built at two units to a metre; the bot's sense of distance is in metres.
constexpr float kMetre = 2.0f;
// How far his footsteps carry through the house, and how long the bot trusts where it
// last saw or heard him.
constexpr float kHearing = 10.0f * kMetre;
constexpr double kMemory = 8.0;

float Horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

float YawOf(Vec3 d) {
    return std::atan2(d.x, d.z) * kDeg;
}

float Wrap(float degrees) {
    return std::remainder(degrees, 360.0f);
}

std::string Where(Vec3 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return buf;
}

// The point a ray should meet on an object: its collider's centre.
Vec3 AimPoint(const SceneObject& o) {
    if (const Collider* c = o.GetComponent<Collider>()) return o.TransformPoint(c->center);
    return o.Position();
}

bool IsWithin(const SceneObject* hit, const SceneObject& o) {
    for (const SceneObject* p = hit; p; p = p->Parent())
        if (p == &o) return true;
    return false;
}

EnemyController* Owner();

class Bot {
public:
    Bot(Engine& engine, uint32_t seed, BotMode mode)
        : e_(engine), rng_(seed), ignoreOwner_(mode == BotMode::IgnoreOwner),
          allKnowing_(mode == BotMode::AllKnowing) {}

    int Play(int level);

private:
    enum class Outcome { Running, Won, Failed };

    // One frame of the game, then the checks for an end.
    void Frame();
    bool Over() const { return outcome_ != Outcome::Running; }
    void Fail(const std::string& why);
    void Say(const std::string& what);
    double Now() const { return e_.GetClock().RealTime() - start_; }
    bool Active(const Ref<SceneObject>& o) const { return o && o->ActiveInHierarchy(); }
    bool Click(SceneObject* o);
    bool ClickChild(const Ref<SceneObject>& panel, const char* child);
    void Wait(double seconds);
    float Random(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

    Vec3 Feet() const;
    Vec3 Eye() const { return ph_->playerCamera->Position(); }
    bool SeesFrom(Vec3 eye, const SceneObject& o) const;
    std::optional<Vec3> StandPointFor(const SceneObject& o, float minDistance);
    bool OwnerCouldSee(Vec3 feet, float margin = 2.0f * kMetre) const;
    std::optional<Vec3> Refuge();
    std::vector<Vec3> OwnerRoute() const;
    bool InCrouchZone(Vec3 feet) const;
    void Steer(Vec3 toward, float speed, float pitch);
    bool WalkTo(Vec3 goal, const char* what);
    bool AimAt(const SceneObject& o);
    // `opens`: a door that is the goal itself, done once it stands open.
    bool UseOn(SceneObject& o, const Ref<SceneObject>& button, const char* what,
               const DoorController* opens = nullptr);

    // The owner as the bot reckons with him: nobody when it ignores him, or when it has
    // neither seen nor heard him lately.
    EnemyController* Watched() const;
    // Updates what the bot knows of him from what a player would see and hear.
    void Perceive();
    bool InView(const EnemyController& o) const;
    Vec3 OwnerAt() const;
    Vec3 OwnerFacing() const;
    Vec3 OwnerEye() const;

    // Where the owner was when last seen or heard, and which way he was going.
    struct Belief {
        Vec3 at, facing{0, 0, 1}, velocity;
        double when = -1e9;
        bool seen = false; // seen, not only heard
    };

    Engine& e_;
    std::mt19937 rng_;
    bool ignoreOwner_ = false;
    bool allKnowing_ = false;
    Belief belief_;
    std::vector<std::pair<DoorController*, bool>> doors_; // each door as last heard
    bool wasInView_ = false, wasHeard_ = false;
    GameManager* gm_ = nullptr;
    UIManager* ui_ = nullptr;
    PlayerHandler* ph_ = nullptr;
    BodyController* body_ = nullptr;
    const NavMesh* mesh_ = nullptr;
    float eyeHeight_ = 3.0f;  // camera above the feet
    float bodyHeight_ = 1.8f; // body origin above the feet
    double start_ = 0, lastProgress_ = 0, giveUpAt_ = 1e9;
    int panelFrames_ = 0;
    std::string doing_ = "starting";
    Outcome outcome_ = Outcome::Running;
    std::string reason_;
    NavPath path_;
    std::vector<Vec3> tried_;                  // stand points that gave no button
    std::vector<Vec3> places_;                 // points of the mesh to hide at
    std::vector<const SceneObject*> crouches_; // spaces under furniture
};

EnemyController* Owner() {
    EnemyController* o = EnemyController::instance.Get();
    return o && o->Object().ActiveInHierarchy() ? o : nullptr;
}

EnemyController* Bot::Watched() const {
    if (ignoreOwner_) return nullptr;
    EnemyController* o = Owner();
    if (!o || allKnowing_) return o;
    return Now() - belief_.when < kMemory ? o : nullptr;
}

Vec3 Bot::OwnerAt() const {
    EnemyController* o = Owner();
    return allKnowing_ && o ? o->Object().Position() : belief_.at;
}

Vec3 Bot::OwnerFacing() const {
    EnemyController* o = Owner();
    return allKnowing_ && o ? o->Object().Forward() : belief_.facing;
}

Vec3 Bot::OwnerEye() const {
    EnemyController* o = Owner();
    if (!o || !o->rayCastPosition_Middle) return OwnerAt();
    // His eyes stand at his head, a fixed height above where he is.
    Vec3 eye = o->rayCastPosition_Middle->Position();
    return OwnerAt() + (eye - o->Object().Position());
}

// Inside the player camera's view and with no wall between the player's eye and him.
bool Bot::InView(const EnemyController& o) const {
    const SceneObject& cam = *ph_->playerCamera;
    const Camera* c = cam.GetComponent<Camera>();
    float vfov = (c ? c->fieldOfView : 60.0f) / kDeg;
    float hfov = 2.0f * std::atan(std::tan(vfov / 2) * 16.0f / 9.0f);
    Vec3 eye = Eye();
    Vec3 target = AimPoint(o.Object());
    Vec3 d = target - eye;
    float dist = d.Length();
    if (dist < 1e-3f) return true;
    Vec3 f = cam.Forward();
    float ahead = f.x * d.x + f.y * d.y + f.z * d.z;
    if (ahead <= 0) return false;
    // Angles off the view axis, across and up.
    Vec3 right{f.z, 0, -f.x};
    float rl = right.Length();
    if (rl > 1e-4f) right = right * (1.0f / rl);
    Vec3 up{f.y * right.z - f.z * right.y, f.z * right.x - f.x * right.z,
            f.x * right.y - f.y * right.x};
    float across = std::fabs(d.x * right.x + d.y * right.y + d.z * right.z);
    float upward = std::fabs(d.x * up.x + d.y * up.y + d.z * up.z);
    if (std::atan2(across, ahead) > hfov / 2 || std::atan2(upward, ahead) > vfov / 2) return false;
    RaycastHit hit;
    uint32_t walls = uint32_t(o.detectionLayer) & ~LayerMask::Of({ph_->Object().layer}).bits;
    if (!e_.Physics().Raycast(eye, d.Normalized(), dist, walls, hit, QueryTriggers::Ignore,
                              ph_->_rigidBody.Get()))
        return true;
    return IsWithin(hit.object, o.Object());
}

void Bot::Perceive() {
    EnemyController* o = ignoreOwner_ || allKnowing_ ? nullptr : Owner();
    if (!o) return;
    Vec3 at = o->Object().Position();
    Vec3 v = o->agent ? o->agent->Velocity() : Vec3{};
    v.y = 0;
    const bool walking = v.Length() > 0.3f;
    const bool inView = InView(*o);
    const bool heard = walking && Horizontal(at, Feet()) < kHearing;
    // A door that swings out of the player's doing is his hand on it.
    const SceneObject* doorHeard = nullptr;
    for (auto& [dc, open] : doors_) {
        if (dc->isOpen == open) continue;
        open = dc->isOpen;
        if (ph_->secondaryItem.Get() != &dc->Object() &&
            Horizontal(dc->Object().Position(), Feet()) < 2.0f * kHearing)
            doorHeard = &dc->Object();
    }
    if (inView) {
        belief_ = {at, o->Object().Forward(), v, Now(), true};
    } else if (heard) {
        // Footsteps tell where he is and which way he goes, not where he looks.
        belief_ = {at, walking ? v.Normalized() : belief_.facing, v, Now(), false};
    } else if (doorHeard) {
        belief_ = {doorHeard->Position(), belief_.facing, {}, Now(), false};
    }
    if (inView != wasInView_ && inView) Say("sees the owner at " + Where(at));
    if (heard != wasHeard_ && heard && !inView) Say("hears the owner's steps near " + Where(at));
    wasInView_ = inView;
    wasHeard_ = heard;
}

void Bot::Say(const std::string& what) {
    std::printf("bot: %6.1f s  %s\n", Now(), what.c_str());
    std::fflush(stdout);
}

void Bot::Fail(const std::string& why) {
    if (Over()) return;
    outcome_ = Outcome::Failed;
    reason_ = why;
}

void Bot::Frame() {
    e_.RunFrame();
    if (Over()) return;
    Perceive();
    if (Active(ui_->wonDialogue)) {
        outcome_ = Outcome::Won;
        return;
    }
    if (gm_->isGameOver) {
        if (Active(ui_->timeOverPanel))
            Fail("time over at " + Where(Feet()));
        else
            Fail("caught by the house owner at " + Where(Feet()));
        return;
    }
    // Most items bring up the task-complete panel a second after the pick-up; it holds
    // the game until its button is pressed.
    if (Active(ui_->TaskCompletePnl)) {
        if (++panelFrames_ > 20 && ClickChild(ui_->TaskCompletePnl, "OK")) {
            panelFrames_ = 0;
            Say("closed the task-complete panel");
        }
        return;
    }
    if (Now() > giveUpAt_) {
        Fail("no end of the level after " + std::to_string(int(Now())) + " s");
        return;
    }
    if (Now() - lastProgress_ >= kProgressEvery) {
        lastProgress_ = Now();
        std::string line = doing_ + ", at " + Where(Feet()) + ", " +
                           std::to_string(int(gm_->levelTime)) + " s left";
        if (EnemyController* o = Owner()) {
            char buf[64];
            std::snprintf(buf, sizeof buf, ", owner %.1f away%s",
                          Horizontal(o->Object().Position(), Feet()),
                          o->isPlayerDetected ? " and chasing" : "");
            line += buf;
        }
        Say(line);
    }
}

void Bot::Wait(double seconds) {
    body_->SetMoveInput(0, 0);
    double until = Now() + seconds;
    while (!Over() && Now() < until)
        Frame();
}

bool Bot::Click(SceneObject* o) {
    Button* b = o ? o->GetComponent<Button>() : nullptr;
    return b && b->Click();
}

bool Bot::ClickChild(const Ref<SceneObject>& panel, const char* child) {
    return panel && Click(panel->Find(child));
}

Vec3 Bot::Feet() const {
    Vec3 p = ph_->Object().Position();
    return {p.x, p.y - bodyHeight_, p.z};
}

bool Bot::SeesFrom(Vec3 eye, const SceneObject& o) const {
    Vec3 to = AimPoint(o);
    Vec3 d = to - eye;
    float dist = d.Length();
    if (dist > ph_->rayCastDistance - 0.2f) return false;
    RaycastHit hit;
    if (!e_.Physics().Raycast(eye, d.Normalized(), dist + 0.5f, ph_->detectionLayerMask, hit,
                              QueryTriggers::UseDefault, ph_->_rigidBody.Get()))
        return false;
    return IsWithin(hit.object, o);
}

// A point on the mesh, reachable from where the player stands, from which the object
// can be aimed at; the shortest walk wins, near-equal ones by chance.
std::optional<Vec3> Bot::StandPointFor(const SceneObject& o, float minDistance) {
    Vec3 aim = AimPoint(o);
    Vec3 from;
    if (!mesh_->SamplePosition(Feet(), 1.5f, from)) return std::nullopt;
    float best = 1e9f;
    std::optional<Vec3> choice;
    NavPath path;
    for (float r : {minDistance, minDistance + 0.5f, minDistance + 1.0f, minDistance + 1.6f}) {
        for (int i = 0; i < 24; ++i) {
            float a = (float(i) + Random(0, 0.5f)) * 2 * kPi / 24;
            Vec3 probe{aim.x + r * std::sin(a), from.y, aim.z + r * std::cos(a)};
            Vec3 on;
            if (!mesh_->SamplePosition(probe, 0.3f, on)) continue;
            if (Horizontal(on, probe) > 0.3f) continue;
            bool refused = false;
            for (Vec3 t : tried_)
                refused |= Horizontal(t, on) < 0.4f;
            if (refused || InCrouchZone(on)) continue;
            if (!SeesFrom({on.x, on.y + eyeHeight_, on.z}, o)) continue;
            if (mesh_->CalculatePath(from, on, path) != NavPathStatus::Complete) continue;
            float len = path.Length() + Random(0, 0.5f);
            if (len < best) {
                best = len;
                choice = on;
            }
        }
        if (choice) return choice;
    }
    return choice;
}

// Whether the owner's eyes would meet a player standing at `feet`: in front of him
// within his reach (with a margin, since he turns as he walks), or close by at all,
// with no wall between.
bool Bot::OwnerCouldSee(Vec3 feet, float margin) const {
    EnemyController* o = Watched();
    if (!o || !o->rayCastPosition_Middle) return false;
    Vec3 eye = OwnerEye();
    Vec3 at{feet.x, eye.y, feet.z};
    Vec3 d = at - eye;
    float dist = d.Length();
    if (dist > o->rayCastDistance + margin) return false;
    Vec3 fwd = OwnerFacing();
    float cosAngle = (fwd.x * d.x + fwd.z * d.z) / (std::hypot(fwd.x, fwd.z) * dist + 1e-4f);
    if (dist > 5.0f * kMetre && cosAngle < std::cos((45.0f + 5.0f * margin / kMetre) / kDeg))
        return false;
    RaycastHit hit;
    uint32_t walls = uint32_t(o->detectionLayer) & ~LayerMask::Of({ph_->Object().layer}).bits;
    return !e_.Physics().Raycast(eye, d.Normalized(), dist, walls, hit, QueryTriggers::Ignore);
}

// Whether a player standing at `feet` would be under furniture, where he crouches and
// sees little.
bool Bot::InCrouchZone(Vec3 feet) const {
    const float radius = 0.5f * kMetre;
    for (const SceneObject* z : crouches_) {
        const Collider* c = z->GetComponent<Collider>();
        if (!c) continue;
        Vec3 centre = z->TransformPoint(c->center);
        if (std::fabs(feet.x - centre.x) < c->size.x / 2 + radius &&
            std::fabs(feet.z - centre.z) < c->size.z / 2 + radius)
            return true;
    }
    return false;
}

// Where he is walking, in steps of a metre: a player learns the rounds by watching.
std::vector<Vec3> Bot::OwnerRoute() const {
    EnemyController* o = Watched();
    if (!o) return {};
    std::vector<Vec3> route{OwnerAt()};
    NavPath path;
    bool known = false;
    if (!allKnowing_) {
        // His round is the level's own: the patrol point he was last heading for, the one
        // that lies most nearly the way he was going.
        Vec3 v = belief_.velocity;
        const size_t level = size_t(std::max(0, gm_->currentLevel));
        if (v.Length() > 0.3f && level < o->patrolPoints.size()) {
            float best = 0.7f;
            std::optional<Vec3> next;
            for (const Ref<SceneObject>& p : o->patrolPoints[level].patrolPoints) {
                if (!p) continue;
                Vec3 d = p->Position() - belief_.at;
                float len = Horizontal(p->Position(), belief_.at);
                if (len < 0.5f * kMetre) continue;
                float c = (d.x * v.x + d.z * v.z) / (len * v.Length());
                if (c > best) {
                    best = c;
                    next = p->Position();
                }
            }
            Vec3 from;
            known = next && mesh_->SamplePosition(belief_.at, 1.5f, from) &&
                    mesh_->CalculatePath(from, *next, path) == NavPathStatus::Complete;
        }
    } else {
        known = o->agent && o->agent->HasPath() &&
                o->agent->CalculatePath(o->agent->Destination(), path);
    }
    if (known)
        for (size_t i = 1; i < path.corners.size(); ++i) {
            Vec3 a = path.corners[i - 1], b = path.corners[i];
            int steps = std::max(1, int(Horizontal(a, b) / kMetre));
            for (int k = 1; k <= steps; ++k)
                route.push_back(a + (b - a) * (float(k) / float(steps)));
        }
    return route;
}

// Somewhere to run to from the owner: far from him, not much of a walk, out of his
// sight, and not past him.
std::optional<Vec3> Bot::Refuge() {
    EnemyController* o = Watched();
    if (!o) return std::nullopt;
    Vec3 owner = OwnerAt();
    Vec3 heading = OwnerFacing();
    Vec3 feet = Feet();
    Vec3 from;
    if (!mesh_->SamplePosition(feet, 1.5f, from)) return std::nullopt;
    const std::vector<Vec3> route = OwnerRoute();
    NavPath path;
    // First somewhere safe; failing that, anywhere away from him that does not pass
    // within his reach.
    for (bool strict : {true, false}) {
        const float keepOff = (strict ? 4.5f : 3.8f) * kMetre;
        float best = -1e9f;
        std::optional<Vec3> choice;
        for (Vec3 c : places_) {
            if (Horizontal(c, owner) < (strict ? 6.0f : 4.0f) * kMetre) continue;
            if (strict && OwnerCouldSee(c)) continue;
            bool onHisWay = false;
            for (Vec3 r : route)
                onHisWay |= Horizontal(c, r) < 4.0f * kMetre;
            if (strict && onHisWay) continue;
            if (mesh_->CalculatePath(from, c, path) != NavPathStatus::Complete) continue;
            bool pastHim = false;
            int seen = 0;
            for (size_t i = 1; i < path.corners.size() && !pastHim; ++i) {
                Vec3 a = path.corners[i - 1], b = path.corners[i];
                int steps = std::max(1, int(Horizontal(a, b) / (0.5f * kMetre)));
                for (int k = 0; k <= steps; ++k) {
                    Vec3 p = a + (b - a) * (float(k) / float(steps));
                    pastHim |= Horizontal(p, owner) < keepOff;
                    if (Horizontal(p, feet) > 1.5f * kMetre && OwnerCouldSee(p)) ++seen;
                }
            }
            if (pastHim) continue;
            // Not where he is walking to.
            Vec3 toward = c - owner;
            float ahead = std::max(0.0f, (heading.x * toward.x + heading.z * toward.z) /
                                             (Horizontal(c, owner) + 1e-4f));
            float score = (Horizontal(c, owner) - 0.6f * path.Length()) / kMetre -
                          2.0f * float(seen) - 4.0f * ahead - (onHisWay ? 8.0f : 0.0f) +
                          Random(0, 1);
            if (score > best) {
                best = score;
                choice = c;
            }
        }
        if (choice) return choice;
    }
    return std::nullopt;
}

// Turns toward a point and walks at `speed` (0..1) once facing it.
void Bot::Steer(Vec3 toward, float speed, float pitch) {
    Vec3 d = toward - ph_->Object().Position();
    float yawError = Wrap(YawOf(d) - YawOf(ph_->Object().Forward()));
    float pitchNow = Wrap(ph_->playerCamera->LocalEulerAngles().x);
    float turn = std::clamp(yawError, -12.0f, 12.0f);
    body_->SetLookInput(turn, std::clamp(pitch - pitchNow, -6.0f, 6.0f));
    float facing = std::fabs(yawError) < 25 ? 1.0f : 0.0f;
    body_->SetMoveInput(0, speed * facing);
}

bool Bot::WalkTo(Vec3 goal, const char* what) {
    doing_ = std::string("walking to ") + what;
    Say(doing_ + " at " + Where(goal));
    int repaths = 0;
    float bestLeft = 1e9f;
    double bestAt = Now(), pathAt = -1, holdUntil = -1, doorWait = -1, calmAt = -1, refugeAt = -1;
    bool fleeing = false;
    Vec3 refuge;
    // Heads for a refuge: a fresh path, and progress counted from here.
    auto fleeTo = [&](Vec3 to) {
        fleeing = true;
        refuge = to;
        pathAt = -1;
        bestLeft = 1e9f;
        bestAt = Now();
    };
    size_t corner = 1;
    while (!Over()) {
        Vec3 feet = Feet();
        const Vec3 dest = fleeing ? refuge : goal;
        if (!fleeing && Horizontal(feet, goal) < 0.3f) {
            body_->SetMoveInput(0, 0);
            return true;
        }
        if (pathAt < 0 || Now() - pathAt > 1.0) {
            Vec3 from;
            if (!mesh_->SamplePosition(feet, 1.5f, from) ||
                mesh_->CalculatePath(from, dest, path_) != NavPathStatus::Complete) {
                Fail(std::string("no path to ") + what + " from " + Where(feet));
                return false;
            }
            pathAt = Now();
            corner = 1;
        }
        while (corner + 1 < path_.corners.size() && Horizontal(feet, path_.corners[corner]) < 0.35f)
            ++corner;
        Vec3 next = corner < path_.corners.size() ? path_.corners[corner] : dest;
        float left = Horizontal(feet, next);
        for (size_t i = corner + 1; i < path_.corners.size(); ++i)
            left += Horizontal(path_.corners[i - 1], path_.corners[i]);

        // A closed door in the way: open it as a player would.
        if (Active(ui_->doorOpenClose_BTN) && Now() > doorWait) {
            SceneObject* door = ph_->secondaryItem.Get();
            DoorController* dc = door ? door->GetComponent<DoorController>() : nullptr;
            // Only a door that stands across the way to the next corner.
            Vec3 eye = Eye();
            Vec3 way = next - feet;
            way.y = 0;
            RaycastHit across;
            bool inTheWay =
                dc && way.Length() > 0.05f &&
                e_.Physics().Raycast(eye, way.Normalized(), std::min(way.Length(), 2.0f * kMetre),
                                     LayerMask::Of({door->layer}), across, QueryTriggers::Ignore,
                                     ph_->_rigidBody.Get()) &&
                across.object == door;
            Vec3 toDoor = dc ? AimPoint(*door) - feet : Vec3{};
            toDoor.y = 0;
            float ahead = inTheWay ? 1.0f : 0.0f;
            EnemyController* near = Watched();
            if (!fleeing && dc && !dc->isOpen && toDoor.Length() < 2.0f * kMetre && ahead > 0.6f &&
                near && Horizontal(OwnerAt(), door->Position()) < 7.0f * kMetre) {
                // Footsteps behind the door: get away before he comes through.
                Say("hearing the owner behind " + door->Parent()->Name());
                calmAt = Now() + 1.5;
                if (std::optional<Vec3> r = Refuge()) {
                    fleeTo(*r);
                    continue;
                }
                Steer(next, 0, 0);
                Frame();
                continue;
            }
            if (dc && !dc->isOpen && toDoor.Length() < 2.0f * kMetre && ahead > 0.6f &&
                Click(ui_->doorOpenClose_BTN.Get())) {
                Say("opening " + door->Parent()->Name());
                doorWait = Now() + 1.0;
                Wait(0.4);
                continue;
            }
        }

        // Keep out of the owner's sight: run when he sees (or nearly sees) us, hold back
        // while the next steps would show.
        EnemyController* owner = Watched();
        // Close by, even behind a wall, he is about to come round the corner.
        bool danger = owner && (owner->isPlayerDetected || OwnerCouldSee(feet) ||
                                Horizontal(OwnerAt(), feet) < 4.0f * kMetre);
        // Waiting where he is about to walk: step aside before he comes into sight.
        if (!danger && !fleeing && holdUntil >= 0 && owner)
            for (Vec3 r : OwnerRoute())
                danger |= Horizontal(r, feet) < 2.5f * kMetre;
        if (danger) calmAt = Now() + 1.0;
        bool chased = owner && owner->isPlayerDetected;
        if (danger && (!fleeing || chased || Horizontal(feet, refuge) < 0.5f) && Now() > refugeAt) {
            refugeAt = Now() + 0.5; // choose again at most twice a second
            if (std::optional<Vec3> r = Refuge()) {
                if (!fleeing || Horizontal(*r, refuge) > 3.0f * kMetre)
                    Say("running from the owner towards " + Where(*r));
                fleeTo(*r);
                continue;
            }
        }
        if (fleeing && !danger && Now() > calmAt) {
            Say("out of the owner's sight at " + Where(feet) + "; going on");
            fleeing = false;
            pathAt = -1;
            bestLeft = 1e9f;
            bestAt = Now();
            continue;
        }
        // The next three metres of the way, the time a sight ray takes to come round.
        bool aheadSeen = false;
        if (!fleeing && owner) {
            Vec3 from = feet;
            float walked = 0;
            const float look = 3.0f * kMetre;
            for (size_t i = corner; i < path_.corners.size() && walked < look && !aheadSeen; ++i) {
                Vec3 to = path_.corners[i];
                float seg = Horizontal(from, to);
                for (float t = 0.5f; t <= seg && walked + t <= look && !aheadSeen; t += 0.5f)
                    aheadSeen = OwnerCouldSee(from + (to - from) * (t / seg));
                walked += seg;
                from = to;
            }
        }
        if (aheadSeen) {
            if (holdUntil < 0) {
                holdUntil = Now() + Random(4.0f, 8.0f);
                Say("waiting out of the owner's sight at " + Where(feet));
            }
            if (Now() < holdUntil) {
                Steer(next, 0, 0);
                Frame();
                bestAt = Now(); // waiting is not being stuck
                continue;
            }
        } else {
            holdUntil = -1;
        }

        if (left < bestLeft - 0.3f) {
            bestLeft = left;
            bestAt = Now();
        } else if (!fleeing && Now() - bestAt > kStuckAfter) {
            // Held off the point by something the mesh does not know (a target's own
            // collider): close enough to reach from here.
            if (Horizontal(feet, goal) < 0.8f) {
                body_->SetMoveInput(0, 0);
                return true;
            }
            if (++repaths > kRepathsBeforeStuck) {
                Fail(std::string("stuck at ") + Where(feet) + " on the way to " + what);
                return false;
            }
            // Back off a little to one side, then try the path again.
            body_->SetMoveInput(Random(-1, 1), -1);
            Wait(0.4);
            pathAt = -1;
            bestLeft = 1e9f;
            bestAt = Now();
            continue;
        }
        float speed = std::clamp(left / 1.5f, 0.35f, 1.0f);
        Steer({next.x, ph_->Object().Position().y, next.z}, speed, 0);
        Frame();
    }
    return false;
}

bool Bot::AimAt(const SceneObject& o) {
    doing_ = "aiming at " + o.Name();
    Vec3 aim = AimPoint(o);
    for (int i = 0; i < 120 && !Over(); ++i) {
        Vec3 d = aim - Eye();
        float yaw = YawOf(d);
        float pitch = -std::atan2(d.y, std::hypot(d.x, d.z)) * kDeg;
        float yawError = Wrap(yaw - YawOf(ph_->Object().Forward()));
        float pitchError = pitch - Wrap(ph_->playerCamera->LocalEulerAngles().x);
        if (std::fabs(yawError) < 1.0f && std::fabs(pitchError) < 1.0f) return true;
        body_->SetMoveInput(0, 0);
        body_->SetLookInput(std::clamp(yawError, -12.0f, 12.0f),
                            std::clamp(pitchError, -12.0f, 12.0f));
        Frame();
    }
    return !Over();
}

// Walks to where `o` can be reached, aims, and clicks `button` once it shows for it.
bool Bot::UseOn(SceneObject& o, const Ref<SceneObject>& button, const char* what,
                const DoorController* opens) {
    tried_.clear();
    for (int attempt = 0; attempt < 4 && !Over(); ++attempt) {
        if (opens && opens->isOpen) return true; // opened on the way there
        std::optional<Vec3> stand = StandPointFor(o, 1.2f);
        for (int again = 0; !stand && again < 5 && !Over(); ++again) {
            Wait(1.0); // somewhere in a corner: look again in a moment
            stand = StandPointFor(o, 1.2f);
        }
        if (!stand) {
            Fail(std::string("no place to reach ") + what + " " + Where(o.Position()) + " from");
            return false;
        }
        if (!WalkTo(*stand, what) || !AimAt(o)) return false;
        for (int i = 0; i < 20 && !Over(); ++i) {
            Frame();
            if (opens && opens->isOpen) return true;
            if (Active(button)) {
                Click(button.Get());
                return true;
            }
        }
        tried_.push_back(*stand);
        Say(std::string("no button for ") + what + " from " + Where(*stand) + "; moving");
    }
    if (!Over()) Fail(std::string("could not reach ") + what + " " + Where(o.Position()));
    return false;
}

int Bot::Play(int level) {
    Store& store = e_.GetStore();
    store.SetInt(Keys::SelectedLevelNumber, level);
    DataErrors errors;
    if (!e_.Scenes().LoadNow(Scenes::GamePlay, errors)) {
        for (const DataError& err : errors)
            std::fprintf(stderr, "%s\n", err.Message().c_str());
        return 1;
    }
    e_.RunFrame(); // first frames: the level is prepared
    gm_ = GameManager::instance.Get();
    ui_ = UIManager::instance.Get();
    ph_ = gm_ ? gm_->playerHandler.Get() : nullptr;
    body_ = ph_ ? ph_->rigidbodyFirstPersonController.Get() : nullptr;
    mesh_ = e_.Navigation().Mesh();
    if (!gm_ || !ui_ || !ph_ || !body_ || !mesh_ || !ph_->playerCamera) {
        std::fprintf(stderr, "bot: \"GamePlay\" lacks a level controller, screens, player or "
                             "navigation mesh\n");
        return 1;
    }
    if (level < 0 || size_t(level) >= gm_->levelsHandler.size()) {
        std::fprintf(stderr, "bot: no level %d; \"GamePlay\" has levels 0 to %zu\n", level,
                     gm_->levelsHandler.size() - 1);
        return 2;
    }
    LevelHandler& lh = *gm_->currentLevelHandler;
    LevelParts parts = FindLevelParts(lh, PerfomTasks::instance.Get());
    if (!parts.item || !parts.target) {
        std::fprintf(stderr, "bot: level %d has no %s\n", level,
                     parts.item ? "task target" : "item to carry");
        return 1;
    }
    Vec3 ground;
    if (!mesh_->SamplePosition(ph_->Object().Position(), 4.0f, ground)) {
        std::fprintf(stderr, "bot: the player stands off the navigation mesh\n");
        return 1;
    }
    bodyHeight_ = ph_->Object().Position().y - ground.y;
    eyeHeight_ = ph_->playerCamera->Position().y - ground.y;
    e_.GetWorld().ForEachRoot([&](SceneObject& root) {
        std::vector<DoorController*> doors;
        root.GetComponentsInChildren(doors);
        for (DoorController* d : doors)
            doors_.emplace_back(d, d->isOpen);
        std::vector<Collider*> colliders;
        root.GetComponentsInChildren(colliders);
        for (Collider* c : colliders)
            if (c->isTrigger && c->Object().tag == "Crouch") crouches_.push_back(&c->Object());
    });
    for (float x = -30; x <= 30; x += 0.75f * kMetre)
        for (float z = -30; z <= 30; z += 0.75f * kMetre) {
            Vec3 on;
            if (mesh_->SamplePosition({x, ground.y, z}, 0.5f, on) &&
                Horizontal(on, {x, 0, z}) < 0.3f)
                places_.push_back(on);
        }
    start_ = e_.GetClock().RealTime();
    giveUpAt_ = std::max(0.0f, lh.time) + 60.0;
    Say("level " + std::to_string(level) + ": \"" + lh.objectiveText + "\"");

    if (!ClickChild(ui_->objectiveDialogue, "OK")) {
        std::fprintf(stderr, "bot: the objective dialogue has no OK button to click\n");
        return 1;
    }
    Wait(Random(0.0f, 2.5f)); // a player reads the hint before moving

    // The hint tells where the item is kept; a closed cupboard is opened first.
    if (SceneObject* box = lh.itemHiddenIn.Get())
        if (DoorController* dc = box->GetComponentInChildren<DoorController>())
            for (int tries = 0; tries < 3 && !dc->isOpen && !Over(); ++tries)
                if (UseOn(dc->Object(), ui_->doorOpenClose_BTN, box->Name().c_str(), dc)) {
                    Wait(0.8); // the door swings clear
                    if (dc->isOpen) Say("opened " + box->Name());
                }
    if (!Over() && UseOn(*parts.item, ui_->pickUpHand_BTN, parts.item->Name().c_str())) {
        Say("picked up " + parts.item->Name());
    }
    if (!Over() && UseOn(*parts.target, ui_->performTask_BTN, parts.target->Name().c_str())) {
        Say("performed the task on " + parts.target->Name());
        doing_ = "watching the ending";
        body_->SetMoveInput(0, 0);
        const double limit = Now() + lh.cutSceneTime + 15.0;
        while (!Over() && Now() < limit)
            Frame();
        if (!Over()) Fail("the level-complete screen never came up");
    }
    double levelClock = lh.time - gm_->levelTime;
    if (outcome_ == Outcome::Won) {
        std::printf("bot: level %d won in %.1f s of simulated time (%.1f s of the level's %.0f s "
                    "clock)\n",
                    level, Now(), levelClock, double(lh.time));
        return 0;
    }
    std::printf("bot: level %d lost after %.1f s of simulated time: %s\n", level, Now(),
                reason_.c_str());
    return 1;
}

} // namespace

int PlayLevel(Engine& engine, int level, uint32_t seed, BotMode mode) {
    return Bot(engine, seed, mode).Play(level);
}

} // namespace sneak::bot
