#include "platform/object/World.hpp"

#include "platform/log/Log.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Scheduler.hpp"

#include <algorithm>

namespace sneak {

World::World(Scheduler& scheduler, const Clock& clock) : scheduler_(scheduler), clock_(clock) {
    // Callback lists may switch objects on and off by name.
    Registry::Get().AddObjectOp({"SetActive", ArgKind::Bool, [](SceneObject& o, const Value& v) {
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
    return active_.roots;
}

std::unique_ptr<SceneObject> World::Detach(SceneObject* object) {
    auto& list = OwnerList(object);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() != object) continue;
        std::unique_ptr<SceneObject> out = std::move(*it);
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
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto* list : {&active_.roots, &survivors_})
        for (const auto& root : *list)
            if (root->Name() == head && !root->destroyRequested_) {
                if (rest.empty()) return root.get();
                if (SceneObject* o = root->Find(rest)) return o;
            }
    return nullptr;
}

void World::ForEachRoot(const std::function<void(SceneObject&)>& fn) const {
    for (const auto& root : active_.roots)
        fn(*root);
    for (const auto& root : survivors_)
        fn(*root);
}

// --- lifecycle --------------------------------------------------------------------

void World::OnComponentCreated(Component* c) {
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

void World::FrameList::Add(Component* c) {
    auto at = std::lower_bound(items_.begin(), items_.end(), c->order_,
                               [](const Item& i, uint32_t order) { return i.order < order; });
    const auto index = size_t(at - items_.begin());
    items_.insert(at, {c, c->order_});
    if (cursor_ != SIZE_MAX && index <= cursor_) ++cursor_;
}

void World::FrameList::Remove(Component* c) {
    auto at = std::lower_bound(items_.begin(), items_.end(), c->order_,
                               [](const Item& i, uint32_t order) { return i.order < order; });
    while (at != items_.end() && at->component != c)
        ++at;
    if (at == items_.end()) return;
    if (cursor_ == SIZE_MAX) {
        items_.erase(at);
        return;
    }
    at->component = &IdleStandIn();
    holes_ = true;
}

template <void (Component::*Call)()>
void World::FrameList::Walk() {
    for (cursor_ = 0; cursor_ < items_.size(); ++cursor_)
        (items_[cursor_].component->*Call)();
    cursor_ = SIZE_MAX;
    if (holes_) {
        std::erase_if(items_, [](const Item& i) { return i.component == &IdleStandIn(); });
        holes_ = false;
    }
}

void World::SyncFrameLists(Component* c) {
    const bool want = c->started_ && c->activeAndEnabled_;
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
    for (size_t i = 0, n = pendingFirstFrame_.size(); i < n; ++i) {
        Component* c = pendingFirstFrame_[i];
        if (!c) continue;
        if (c->started_ || c->destroyRequested_) {
            pendingFirstFrame_[i] = nullptr;
            continue;
        }
        if (!c->activeAndEnabled_) continue; // waits until it is enabled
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
    destroyObjects_.push_back(object);
}

void World::RequestDestroy(Component* component) {
    if (component->destroyRequested_) return;
    destroyComponents_.push_back(component);
}

void World::ShutdownComponent(Component* c) {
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
            if (!o || o->destroyRequested_) continue;
            ShutdownObject(o);
            if (auto owned = Detach(o)) graveyard.push_back(std::move(owned));
        }
    }
    if (!destroyObjects_.empty() || !destroyComponents_.empty())
        Log::Error("destruction kept asking for more destruction; the rest waits a frame");
    // Lists drop their entries before the memory behind them goes.
    Compact();
    componentGraveyard.clear();
    graveyard.clear();
}

} // namespace sneak
