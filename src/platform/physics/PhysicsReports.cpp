/*
 * Turns the contacts Bullet holds after a step into trigger and collision hooks on components.
 * Report gathers the touching pairs, compares them with those of the previous report, queues an
 * event for each difference or lasting trigger overlap, and only then dispatches. Pairs name
 * colliders by entry pointer, while events hold a reference and a serial, because hooks may remove
 * colliders while events still wait.
 */
#include "platform/physics/PhysicsInternal.hpp"

namespace sneak {

Vec3 PhysicsWorld::Impl::VelocityOf(const ColliderEntry& e) {
    if (!e.body) return {};
    return FromBt(e.body->rb->getLinearVelocity());
}

// Manifolds without contact points are skipped, since Bullet keeps one while only the bounds
// overlap. Sorting brings several manifolds of one pair together, so one survives, and gives
// Report the order its merge needs.
void PhysicsWorld::Impl::CollectPairs() {
    current.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        ColliderEntry* a = EntryOf(m->getBody0());
        ColliderEntry* b = EntryOf(m->getBody1());
        if (!a || !b || a == b) continue;
        const btManifoldPoint& cp = m->getContactPoint(0);
        Pair p;
        p.trigger = a->trigger || b->trigger;
        p.point = FromBt(cp.getPositionWorldOnB());
        p.normal = FromBt(cp.m_normalWorldOnB); // from body1 toward body0
        // The lower serial becomes side a whatever order Bullet used: serials 7 and 3 become lo 3,
        // hi 7, with the normal flipped to still point toward a.
        if (a->serial > b->serial) {
            std::swap(a, b);
            p.normal = -p.normal;
        }
        p.lo = a->serial;
        p.hi = b->serial;
        p.a = a;
        p.b = b;
        current.push_back(p);
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end(),
                              [](const Pair& x, const Pair& y) { return x.SameAs(y); }),
                  current.end());
}

void PhysicsWorld::Impl::AddEvent(EventKind kind, const Pair& p) {
    Event ev{kind, {p.a->collider, p.a->serial}, {p.b->collider, p.b->serial}, p.point, p.normal,
             {}};
    // Read before any hook runs, so a hook that changes a velocity does not alter later events.
    if (kind == EventKind::Collide) ev.relVel = VelocityOf(*p.a) - VelocityOf(*p.b);
    events.push_back(ev);
}

// Merges two sorted lists. With (1,2),(1,5) before and (1,5),(3,4) now, (1,2) left, (1,5) lasts
// and (3,4) is new. Solid pairs report only when new.
void PhysicsWorld::Impl::Report() {
    CollectPairs();
    events.clear();
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < current.size()) {
        if (j == current.size() || (i < pairs.size() && pairs[i] < current[j])) {
            if (pairs[i].trigger) AddEvent(EventKind::Leave, pairs[i]);
            ++i;
        } else if (i == pairs.size() || current[j] < pairs[i]) {
            AddEvent(current[j].trigger ? EventKind::Enter : EventKind::Collide, current[j]);
            ++j;
        } else {
            if (current[j].trigger) AddEvent(EventKind::Stay, current[j]);
            ++i;
            ++j;
        }
    }
    // Swapped before dispatching, so EndPairsOf called during a hook edits the up-to-date list.
    pairs.swap(current);
    for (size_t k = 0; k < events.size(); ++k)
        Dispatch(events[k]);
}

void PhysicsWorld::Impl::Dispatch(const Event& ev) {
    if (!ev.a.Valid() || !ev.b.Valid()) return;
    Collider& a = *ev.a.collider.Get();
    Collider& b = *ev.b.collider.Get();
    switch (ev.kind) {
    case EventKind::Enter:
        Deliver(a, ev, [&](Component& c) { c.OnTriggerEnter(b); });
        Deliver(b, ev, [&](Component& c) { c.OnTriggerEnter(a); });
        break;
    case EventKind::Stay:
        Deliver(a, ev, [&](Component& c) { c.OnTriggerStay(b); });
        Deliver(b, ev, [&](Component& c) { c.OnTriggerStay(a); });
        break;
    case EventKind::Leave:
        Deliver(a, ev, [&](Component& c) { c.OnTriggerLeave(b); });
        Deliver(b, ev, [&](Component& c) { c.OnTriggerLeave(a); });
        break;
    case EventKind::Collide: {
        Collision ca{&b, &b.Object(), owner->BodyOf(b), &a, ev.point, ev.normal, ev.relVel};
        Deliver(a, ev, [&](Component& c) { c.OnCollision(ca); });
        // The first side's hooks may have removed either collider.
        if (!ev.a.Valid() || !ev.b.Valid()) return;
        Collision cb{&a, &a.Object(), owner->BodyOf(a), &b, ev.point, -ev.normal, -ev.relVel};
        Deliver(b, ev, [&](Component& c) { c.OnCollision(cb); });
        break;
    }
    }
}

// Dropping the pairs keeps Report from following pointers to a removed entry. The leaves must be
// dispatched while the entry still exists, or Dispatch discards them.
void PhysicsWorld::Impl::EndPairsOf(ColliderEntry& e, std::vector<Event>& leaves) {
    auto gone = [&](const Pair& p) { return p.a == &e || p.b == &e; };
    for (const Pair& p : pairs)
        if (gone(p) && p.trigger)
            leaves.push_back({EventKind::Leave,
                              {p.a->collider, p.a->serial},
                              {p.b->collider, p.b->serial},
                              {},
                              {},
                              {}});
    std::erase_if(pairs, gone);
}

} // namespace sneak
