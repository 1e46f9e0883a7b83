/*
 * Checks in scene data that one component comes before another, and registers that check with the
 * scene manager. A single walk records where each is first met and in which order; errors are
 * built only after it ends.
 */
#include "game/sequences/SequenceChecks.hpp"

#include "game/sequences/GameManager1.hpp"
#include "platform/scene/SceneManager.hpp"

#include <functional>
#include <string>

namespace sneak::game {

void CheckHubFirst(const Scene& scene, DataErrors& errors) {
    // Creation order: objects active in the data, depth first, in file order.
    const SceneObject* hub = nullptr;
    const SceneObject* prompts = nullptr;
    bool promptsFirst = false;
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        // An inactive object hides its whole subtree, so a hub below it counts as absent.
        if (!o.ActiveSelf()) return;
        for (const auto& c : o.Components()) {
            if (!hub && dynamic_cast<const GameManager1*>(c.get())) hub = &o;
            // Compared by type name, so this file needs no header for that class.
            if (!prompts && c->TypeName() == "watchVideoManager") {
                prompts = &o;
                // Fixed when the first prompts component is met: a hub found later sets hub but
                // leaves this true.
                promptsFirst = !hub;
            }
        }
        for (const auto& child : o.Children())
            walk(*child);
    };
    for (const auto& root : scene.roots)
        walk(*root);
    // Without prompts the order does not matter, so a scene with no hub passes too.
    if (!prompts) return;
    if (!hub)
        errors.push_back({scene.file, "/objects",
                          "watchVideoManager @" + prompts->Path() + " needs a GameManager1 hub"});
    else if (promptsFirst)
        errors.push_back({scene.file, "/objects",
                          "watchVideoManager @" + prompts->Path() +
                              " comes before the hub GameManager1 @" + hub->Path() +
                              ": it would clear \"pos\" before the activity reads it; put the "
                              "hub first"});
}

void AddSequenceChecks() {
    SceneManager::AddValidator("hub first", CheckHubFirst);
}

} // namespace sneak::game
