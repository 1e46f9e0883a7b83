#pragma once

#include "platform/object/World.hpp"

namespace sneak::game {

template <class T>
void JoinInitChain(T* component, bool initFromGameManager);

// What every manager shares: its live instance in a static field, and the ways a
// manager takes it. Derive as `class GameManager : public Component, public
// Manager<GameManager>`; other components reach it through GameManager::instance.
template <class T>
class Manager {
public:
    // Empty until a manager stores itself, and again once that one has gone.
    static inline Ref<T> instance;

    // The singleton step: self takes the field unless another live manager holds it,
    // in which case self's whole object goes. True when self holds the field.
    bool ClaimInstance() {
        T* live = instance.Get();
        if (live && live != Self()) {
            Self()->GetWorld().Destroy(&Self()->Object());
            return false;
        }
        instance = Self();
        return true;
    }
    // Stores self without the check (a later one replaces an earlier one).
    void StoreInstance() { instance = Self(); }
    // Stores self unless a live one is stored; a second one is neither stored nor
    // destroyed.
    void StoreInstanceIfNone() {
        if (!instance.Get()) instance = Self();
    }

    // The scripted-sequence framework's managers when created: store self unless a
    // live one is stored, then join the hub's init chain when the switch asks for it.
    void JoinSequence(bool initFromGameManager) {
        StoreInstanceIfNone();
        JoinInitChain(Self(), initFromGameManager);
    }

    // The stored manager while it lives; otherwise the first active one in the scenes
    // loaded into `world`, stored for the next use (null when there is none).
    static T* LiveOrFound(const World& world) {
        if (T* live = instance.Get()) return live;
        T* found = world.FindComponent<T>();
        instance = found;
        return found;
    }

protected:
    Manager() = default;

private:
    T* Self() { return static_cast<T*>(this); }
};

} // namespace sneak::game
