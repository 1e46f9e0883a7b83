#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak {
class Animator;
}

namespace sneak::game {

// Sits on the animated house owner of a cut scene; its operations are fired by the
// cut scene's animation events.
class CutSceneTask : public Component {
public:
    void OnFirstFrame() override;

    void MakeEnemySit();
    void EnemyCrying();
    void EnemyYelling();
    void PlaySitCryingSound();

    static void Reflect(TypeBuilder<CutSceneTask>& t);

private:
    Ref<Animator> animator; // may be absent
};

} // namespace sneak::game
