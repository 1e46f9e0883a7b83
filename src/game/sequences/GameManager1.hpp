#pragma once

#include "game/core/Manager.hpp"
#include "game/sequences/CallbackChain.hpp"
#include "platform/log/Log.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/object/World.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// The hub of the scripted-sequence scene: three callback chains that drive the
// framework's components from one frame callback, and the player with a few services.
class GameManager1 : public Component, public Manager<GameManager1> {
public:
    using m_InitAll = CallbackChain;
    using TickUpdate = CallbackChain;
    using FixedTickUpdate = CallbackChain;

    m_InitAll m_InitAllBehavior;
    TickUpdate m_TickUpdate;
    FixedTickUpdate m_FixedTickUpdate;
    bool Mobile = false;
    Ref<SceneObject> Player;

    // The stored hub while it lives; otherwise the first active hub of the loaded scenes.
    static GameManager1* Instance(const World& world);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

    void SetPlayerPosition(SceneObject* t);
    void TimeScale(float time);
    void SetControlls(bool value);

    static void Reflect(TypeBuilder<GameManager1>& t);
};

// Adds `component`'s Init to the hub's init chain when its switch asks for it; the
// managers of the framework call this when they are created.
template <class T>
void JoinInitChain(T* component, bool initFromGameManager) {
    if (!initFromGameManager) return;
    GameManager1* hub = GameManager1::Instance(component->GetWorld());
    if (!hub) {
        Log::Error(std::string(component->TypeName()) + " \"" + component->Object().Path() +
                   "\": no GameManager1 in the scene; it is never prepared");
        return;
    }
    hub->m_InitAllBehavior = hub->m_InitAllBehavior + ChainEntry::Of(component, &T::Init, "Init");
}

// The tick chain's add and remove, the same for every IUpdateOptimizer.
template <class T>
void AddToTickChain(T* component) {
    if (GameManager1* hub = GameManager1::Instance(component->GetWorld()))
        hub->m_TickUpdate =
            hub->m_TickUpdate + ChainEntry::Of(component, &T::TickUpdate, "TickUpdate");
    else
        Log::Error(std::string(component->TypeName()) + ": no GameManager1 to tick it");
}
template <class T>
void RemoveFromTickChain(T* component) {
    if (GameManager1* hub = GameManager1::Instance(component->GetWorld()))
        hub->m_TickUpdate =
            hub->m_TickUpdate - ChainEntry::Of(component, &T::TickUpdate, "TickUpdate");
}

} // namespace sneak::game
