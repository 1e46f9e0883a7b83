#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

// Sits on a panel that offers a video: shows `hint` (the "Why no video?" button) only
// while no rewarded video is ready, so the question is never asked when one is.
class NoVideoHint : public Component {
public:
    Ref<SceneObject> hint;

    void OnEnable() override { Refresh(); }
    void OnFrame() override { Refresh(); }

    static void Reflect(TypeBuilder<NoVideoHint>& t) { t.Field("hint", &NoVideoHint::hint); }

private:
    void Refresh();
};

} // namespace sneak::game
