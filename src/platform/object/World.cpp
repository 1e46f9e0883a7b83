/*
 * Creates, activates, runs and destroys the objects of a world. A new component gets a rising
 * order number and waits in pendingFirstFrame_; once CallFirstFrames has started it,
 * SyncFrameLists files it on the frame, late and physics lists, which are walked in that order.
 * Destroy only queues a request, and FlushDestroyed later shuts the target down, detaches it and
 * frees its memory last. Callbacks may create, switch or destroy things in the middle of a phase,
 * so loops that run them go by index, over queues moved aside, or over lists whose shape is frozen
 * during the walk.
 */
#include "platform/object/World.hpp"

#include "platform/log/Log.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Scheduler.hpp"

#include <algorithm>

namespace sneak {

World::World(Scheduler& scheduler, const Clock& clock) : scheduler_(scheduler), clock_(clock) {
    // Callback lists may switch objects on and off by name.
    Registry::Get().AddObjectOp({"SetActive", ArgKind::Bool, [](SceneObject& o, const Value& v) {
                                     // The lambda captures no world, as the registry is reached
                                     // through a global accessor; the object passed in brings its
                                     // own. std::get throws if the value does not hold a bool.
                                     o.SetActive(std::get<bool>(v));
                                 }});
}

World::~World() {
    // Tear down without callbacks: nothing may run while the world goes away.
    active_.roots.clear();
    survivors_.clear();
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = obj.get();
    raw->live_ = true;
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
        // A child follows its parent's staging. Under a parent that is not live yet it stays
        // silent, and GoLive and PropagateActive reach it later along with the rest of the tree.
        raw->live_ = parent->live_;
        if (raw->live_) raw->PropagateActive(parent->activeInHierarchy_);
    } else {
        active_.roots.push_back(std::move(obj));
        raw->PropagateActive(true);
    }
    return raw;
}

std::vector<std::unique_ptr<SceneObject>>& World::OwnerList(SceneObject* object) {
    if (object->parent_) return object->parent_->children_;
    for (auto& r : survivors_)
        if (r.get() == object) return survivors_;
    // Also the answer for an object that is on no list, so callers must still search the result,
    // as Detach does.
    return active_.roots;
}

std::unique_ptr<SceneObject> World::Detach(SceneObject* object) {
    auto& list = OwnerList(object);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != object) continue;
        std::unique_ptr<SceneObject> out = std::move(*it);
        // Erasing keeps the order of the remaining siblings. parent_ of the detached object is
        // left as it was.
        list.erase(it);
        return out;
    }
    return nullptr;
}

void World::MarkSurvive(SceneObject* object) {
    SceneObject* root = object->Root();
    if (root->survives_) return;
    root->survives_ = true;
    if (auto owned = Detach(root)) survivors_.push_back(std::move(owned));
}

SceneObject* World::Find(std::string_view path) const {
    // "A/B/C" splits into head "A" and rest "B/C". Without a slash the head is the whole path and
    // the rest is empty, which returns the root itself.
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto* list : {&active_.roots, &survivors_})
        for (const auto& root : *list)
            if (root->Name() == head && !root->destroyRequested_) {
                if (rest.empty()) return root.get();
                // A miss below this root does not end the search: another root may have the same
                // name and hold the rest of the path.
                if (SceneObject* o = root->Find(rest)) return o;
            }
    return nullptr;
}

void World::ForEachRoot(const std::function<void(SceneObject&)>& fn) const {
    // `fn` must not add or remove roots, since that would invalidate the iterators of these loops.
    for (const auto& root : active_.roots)
        fn(*root);
    for (const auto& root : survivors_)
        fn(*root);
}

// --- lifecycle --------------------------------------------------------------------

void World::OnComponentCreated(Component* c) {
    // The order number is the sort key of the frame lists, so a component that is switched off and
    // on again returns to its old place.
    c->order_ = nextOrder_++;
    all_.push_back(c);
    pendingFirstFrame_.push_back(c);
}

namespace {
// Stands in for a component taken off a frame list while the list is walked.
class Idle final : public Component {};

Component& IdleStandIn() {
    static Idle idle;
    return idle;
}
} // namespace

// The first place whose order is not below c's: c itself, its stand-in, or where it goes.
size_t World::FrameList::Find(const Component* c) const {
    return size_t(std::lower_bound(orders_.begin(), orders_.end(), c->order_) - orders_.begin());
}

void World::FrameList::Insert(Component* c) {
    const size_t at = Find(c);
    items_.insert(items_.begin() + std::ptrdiff_t(at), c);
    orders_.insert(orders_.begin() + std::ptrdiff_t(at), c->order_);
}

void World::FrameList::Add(Component* c) {
    if (!walking_) {
        Insert(c);
        return;
    }
    // Inserting now could move the array under the walk's pointers, so the component waits aside.
    added_.push_back(c);
    filing_ = true; // the walk files it after this call
}

void World::FrameList::Remove(Component* c) {
    if (walking_) {
        auto waiting = std::find(added_.begin(), added_.end(), c);
        if (waiting != added_.end()) {
            // It was put on and taken off within one call, so it never reached the list. filing_
            // may stay raised; FileAdded then finds nothing to insert and lowers it.
            added_.erase(waiting);
            return;
        }
    }
    // A stand-in may share c's order (c taken off and put back on in one walk).
    size_t at = Find(c);
    while (at < items_.size() && orders_[at] == c->order_ && items_[at] != c)
        ++at;
    if (at == items_.size() || items_[at] != c) return;
    if (!walking_) {
        items_.erase(items_.begin() + std::ptrdiff_t(at));
        orders_.erase(orders_.begin() + std::ptrdiff_t(at));
        return;
    }
    // Overwritten in place rather than erased, so the walk's pointers stay valid and no later
    // component is skipped.
    items_[at] = &IdleStandIn();
    holes_ = true;
}

// Files the components put on during the walk; returns the walk's place in the new list.
// One filed before that place was not on the list when the walk passed it.
Component* const* World::FrameList::FileAdded(Component* const* next) {
    auto index = size_t(next - items_.data());
    for (Component* c : added_) {
        // With orders {2, 5, 9} and 5 just called, index is 2. Filing order 3 puts it at place 1,
        // so index becomes 3 and the walk goes on with 9. Filing order 7 puts it at place 2, index
        // stays, and 7 is called next.
        if (Find(c) < index) ++index;
        Insert(c);
    }
    added_.clear();
    filing_ = false;
    return items_.data() + index;
}

void World::FrameList::EndWalk() {
    walking_ = false;
    // Something still waits here when a callback put a component on and then threw. The returned
    // place is of no use, as the walk is over.
    if (!added_.empty()) FileAdded(items_.data());
    if (!holes_) return;
    holes_ = false;
    const Component* idle = &IdleStandIn();
    // Closes the gaps in both arrays in one pass, keeping the order: {a, idle, c} with orders {2,
    // 5, 9} becomes {a, c} with {2, 9}.
    size_t kept = 0;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] != idle) {
            items_[kept] = items_[i];
            orders_[kept++] = orders_[i];
        }
    items_.resize(kept);
    orders_.resize(kept);
}

template <void (Component::*Call)()>
void World::FrameList::Walk() {
    if (walking_) {
        Log::Error("a frame phase was called again from inside itself; the inner call is skipped");
        return;
    }
    // Ends the walk also when a callback throws.
    struct Ending {
        FrameList& list;
        ~Ending() { list.EndWalk(); }
    } ending{*this};
    walking_ = true;
    // A plain loop of virtual calls, eight a turn (one jump back for eight), but for one
    // flag read after each call: whether it put a component on, which is then filed
    // before the walk goes on.
    const auto call = [this](Component* c) {
        (c->*Call)();
        return filing_;
    };
    constexpr int kTurn = 8;
    Component* const* next = items_.data();
    Component* const* end = next + items_.size();
    const auto file = [&](Component* const* at) {
        next = FileAdded(at);
        end = items_.data() + items_.size();
    };
    for (;;) {
        // Nineteen components make two turns of eight and three single calls below. The outer loop
        // tests again after each single call, because filing may have made the rest long enough
        // for another full turn.
        while (end - next >= kTurn) {
            int k = 0;
#pragma GCC unroll 8
            for (; k < kTurn; ++k)
                if (call(next[k])) [[unlikely]]
                    break;
            if (k < kTurn) [[unlikely]] {
                // The call at next[k] has already run, so the walk resumes one past it. Both
                // `next` and `end` are recomputed, since filing may have reallocated the array.
                file(next + k + 1);
                continue;
            }
            next += kTurn;
        }
        if (next == end) return;
        if (call(*next++)) file(next);
    }
}

void World::SyncFrameLists(Component* c) {
    const bool want = c->started_ && c->activeAndEnabled_;
    // listed_ remembers the last answer, so repeated calls change nothing and a component is not
    // added twice. Call this after any change to started_ or activeAndEnabled_.
    if (want == c->listed_) return;
    c->listed_ = want;
    const auto sync = [&](FrameList& list, uint8_t flag) {
        if (!(c->callbacks_ & flag)) return;
        if (want)
            list.Add(c);
        else
            list.Remove(c);
    };
    sync(frame_, kCallsFrame);
    sync(late_, kCallsLateFrame);
    sync(physics_, kCallsPhysicsStep);
}

void World::GoLive(SceneObject* object) {
    object->live_ = true;
    for (const auto& child : object->children_)
        GoLive(child.get());
}

void World::ReplaceScene(Scene next) {
    // Everything that does not survive goes now, with its callbacks.
    for (const auto& root : active_.roots)
        RequestDestroy(root.get());
    FlushDestroyed();
    active_.name = std::move(next.name);
    active_.buildIndex = next.buildIndex;
    active_.file = std::move(next.file);
    // All new roots are moved in and marked live before any is activated, so a callback of the
    // first root can already find and use the last.
    for (auto& root : next.roots) {
        SceneObject* raw = root.get();
        active_.roots.push_back(std::move(root));
        GoLive(raw);
    }
    // Roots are created in scene order; one root's callbacks may already touch another.
    for (size_t i = 0; i < active_.roots.size(); ++i) {
        SceneObject* raw = active_.roots[i].get();
        if (!raw->activeInHierarchy_) raw->PropagateActive(true);
    }
}

void World::CallFirstFrames() {
    // The count is fixed up front: a component created by an OnFirstFrame here waits for the next
    // call of this phase. Slots are nulled, not erased, so the indices hold until the end.
    for (size_t i = 0, n = pendingFirstFrame_.size(); i < n; ++i) {
        Component* c = pendingFirstFrame_[i];
        if (!c) continue;
        if (c->started_ || c->destroyRequested_) {
            pendingFirstFrame_[i] = nullptr;
            continue;
        }
        if (!c->activeAndEnabled_) continue; // waits until it is enabled
        // Marked started and filed on its lists before the callback, so if OnFirstFrame switches
        // the component off, there is a listing to take back.
        c->started_ = true;
        SyncFrameLists(c);
        pendingFirstFrame_[i] = nullptr;
        c->OnFirstFrame();
    }
    std::erase(pendingFirstFrame_, nullptr);
}

bool World::AwaitingFirstFrame() const {
    for (const Component* c : pendingFirstFrame_)
        if (c && !c->started_ && !c->destroyRequested_ && c->activeAndEnabled_) return true;
    return false;
}

void World::CallFrames() {
    frame_.Walk<&Component::OnFrame>();
}

void World::CallPhysicsSteps() {
    physics_.Walk<&Component::OnPhysicsStep>();
}

void World::CallLateFrames() {
    late_.Walk<&Component::OnLateFrame>();
}

// --- destruction ------------------------------------------------------------------

void World::Destroy(SceneObject* object, float delay) {
    if (!object) return;
    if (delay > 0)
        delayed_.push_back({object, nullptr, clock_.Time() + delay});
    else
        RequestDestroy(object);
}

void World::Destroy(Component* component, float delay) {
    if (!component) return;
    if (delay > 0)
        delayed_.push_back({nullptr, component, clock_.Time() + delay});
    else
        RequestDestroy(component);
}

void World::RequestDestroy(SceneObject* object) {
    if (object->destroyRequested_) return;
    // The flag is not raised here but at shutdown, so asking twice queues two entries; the flush
    // skips the second.
    destroyObjects_.push_back(object);
}

void World::RequestDestroy(Component* component) {
    if (component->destroyRequested_) return;
    destroyComponents_.push_back(component);
}

void World::ShutdownComponent(Component* c) {
    // Raised first, so an undelayed Destroy of this component from its own callbacks returns at
    // once in RequestDestroy.
    c->destroyRequested_ = true;
    c->UpdateActiveAndEnabled(); // disabled before destroyed
    c->StopAllRoutines();
    scheduler_.CancelInvokes(c, nullptr);
    if (c->created_) c->OnDestroy();
    needsCompact_ = true;
}

void World::ShutdownObject(SceneObject* object) {
    // Disable the whole subtree first, then destroy bottom-up.
    object->PropagateActive(false);
    object->destroyRequested_ = true;
    // Children and components are walked by index because OnDestroy may add to these vectors while
    // the loop runs.
    for (size_t i = 0; i < object->children_.size(); ++i)
        ShutdownObject(object->children_[i].get());
    for (size_t i = 0; i < object->components_.size(); ++i)
        if (!object->components_[i]->destroyRequested_)
            ShutdownComponent(object->components_[i].get());
}

void World::Compact() {
    if (!needsCompact_) return;
    auto dead = [](Component* c) { return c && c->destroyRequested_; };
    std::erase_if(all_, dead);
    std::erase_if(pendingFirstFrame_, dead);
    needsCompact_ = false;
}

void World::FlushDestroyed() {
    double now = clock_.Time();
    for (size_t i = 0; i < delayed_.size(); ++i) {
        // The small margin lets a request due at 2.0 go through when the clock reads 1.999995.
        // Handled entries are marked with -1 and erased after the loop.
        if (delayed_[i].at > now + 1e-5) continue;
        if (SceneObject* o = delayed_[i].object.Get()) RequestDestroy(o);
        if (Component* c = delayed_[i].component.Get()) RequestDestroy(c);
        delayed_[i].at = -1;
    }
    std::erase_if(delayed_, [](const DelayedDestroy& d) { return d.at < 0; });

    // OnDestroy may ask for more destruction; run until nothing new is asked.
    std::vector<std::unique_ptr<SceneObject>> graveyard;
    std::vector<std::unique_ptr<Component>> componentGraveyard;
    for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty());
         ++round) {
        // The queues are moved aside so callbacks can fill fresh ones: if A's OnDestroy destroys
        // B, B is handled in the next round. After sixteen rounds the remainder stays queued for
        // the next flush.
        auto objects = std::move(destroyObjects_);
        auto components = std::move(destroyComponents_);
        destroyObjects_.clear();
        destroyComponents_.clear();
        for (const Ref<Component>& ref : components) {
            Component* c = ref.Get();
            if (!c || c->destroyRequested_) continue;
            ShutdownComponent(c);
            auto& list = c->object_->components_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == c) {
                    componentGraveyard.push_back(std::move(*it));
                    list.erase(it);
                    break;
                }
        }
        for (const Ref<SceneObject>& ref : objects) {
            SceneObject* o = ref.Get();
            // Also skips a child whose parent was shut down earlier in this flush, as
            // ShutdownObject marks the whole subtree.
            if (!o || o->destroyRequested_) continue;
            ShutdownObject(o);
            if (auto owned = Detach(o)) graveyard.push_back(std::move(owned));
        }
    }
    if (!destroyObjects_.empty() || !destroyComponents_.empty())
        Log::Error("destruction kept asking for more destruction; the rest waits a frame");
    // Lists drop their entries before the memory behind them goes.
    Compact();
    // Separately destroyed components are freed while the objects that held them still exist; the
    // objects follow.
    componentGraveyard.clear();
    graveyard.clear();
}

} // namespace sneak
