#pragma once

#include "platform/object/SceneObject.hpp"
#include "platform/object/Services.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sneak {

class Scheduler;
class Clock;

// Per-scene bookkeeping: its roots, name and build index.
struct Scene {
    std::string name;
    int buildIndex = -1;
    std::string file;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

// Owns every scene object and drives the component lifecycle. The engine calls the
// Run* phases in frame order; components reach the world through their object.
class World {
public:
    World(Scheduler& scheduler, const Clock& clock);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Scheduler& GetScheduler() const { return scheduler_; }
    // The systems components reach; the engine fills them, a bare world has none.
    const Services& GetServices() const { return services_; }
    void SetServices(const Services& services) { services_ = services; }

    // A new active root object of the active scene (or a child of `parent`).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Destruction happens at the end of the frame, or after `delay` seconds of scaled time.
    void Destroy(SceneObject* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);
    // Keeps the object's root alive across scene loads.
    void MarkSurvive(SceneObject* object);

    Scene& ActiveScene() { return active_; }
    const Scene& ActiveScene() const { return active_; }
    const std::vector<std::unique_ptr<SceneObject>>& Survivors() const { return survivors_; }
    // "A/B/C" from the roots of the active scene, then of the survivors.
    SceneObject* Find(std::string_view path) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const;
    void ForEachRoot(const std::function<void(SceneObject&)>& fn) const;

    // Replaces the active scene by `next` (single mode): every object that does not
    // survive is destroyed now, then the new roots go live and are created/enabled.
    void ReplaceScene(Scene next);

    // --- frame phases: the component callbacks Engine::RunFrame calls in order --------
    void CallFirstFrames();
    void CallFrames();
    void CallPhysicsSteps();
    void CallLateFrames();
    void FlushDestroyed();

    size_t ComponentCount() const { return all_.size(); }
    // Something live was created since the last first-frame phase and has not had its
    // first frame: what input reaches now would find it half set up.
    bool AwaitingFirstFrame() const;

private:
    friend class SceneObject;
    friend class Component;

    void OnComponentCreated(Component* c);
    // Puts a component on its frame lists once it is started and active-and-enabled,
    // and takes it off when it stops being so.
    void SyncFrameLists(Component* c);
    void GoLive(SceneObject* object);
    void RequestDestroy(SceneObject* object);
    void RequestDestroy(Component* component);
    void ShutdownObject(SceneObject* object);
    void ShutdownComponent(Component* c);
    void Compact();
    std::unique_ptr<SceneObject> Detach(SceneObject* object);
    std::vector<std::unique_ptr<SceneObject>>& OwnerList(SceneObject* object);

    Scheduler& scheduler_;
    const Clock& clock_;
    Services services_;
    Scene active_;
    std::vector<std::unique_ptr<SceneObject>> survivors_;

    // The components a phase calls: only started, active-and-enabled ones that have the
    // callback, in creation order, so the walk tests nothing per item. A component taken
    // off while the list is walked leaves an idle stand-in until the walk ends; one put
    // on behind the walk's position is still called in this walk, as it would have been
    // had it been on the list all along.
    //
    // The walk keeps its place in a register and reads one flag a call: the list is not
    // reshaped under it. One put on during a walk waits aside and raises the flag, so the
    // walk stops after the call that added it, files it in order and goes on.
    class FrameList {
    public:
        void Add(Component* c);
        void Remove(Component* c);
        template <void (Component::*Call)()>
        void Walk();

    private:
        size_t Find(const Component* c) const;
        void Insert(Component* c);
        Component* const* FileAdded(Component* const* next);
        void EndWalk();

        // Parallel arrays: the walk touches only the components.
        std::vector<Component*> items_;
        std::vector<uint32_t> orders_;
        std::vector<Component*> added_; // put on during the walk, not yet filed
        bool filing_ = false;           // added_ waits to be filed
        bool walking_ = false;
        bool holes_ = false;
    };

    // Components in creation order. Entries of destroyed components are compacted at
    // the end of the frame, so the phases walk these lists by index while callbacks
    // add to them.
    std::vector<Component*> all_;
    std::vector<Component*> pendingFirstFrame_;
    FrameList frame_;
    FrameList late_;
    FrameList physics_;
    uint32_t nextOrder_ = 0;
    bool needsCompact_ = false;

    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    struct DelayedDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double at;
    };
    std::vector<DelayedDestroy> delayed_;
};

template <class T>
T* World::FindComponent(bool includeInactive) const {
    for (const auto& root : active_.roots)
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    for (const auto& root : survivors_)
        if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

} // namespace sneak
