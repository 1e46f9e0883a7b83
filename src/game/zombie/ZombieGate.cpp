/*
 * Counts found keys, switches the barrier off when the count reaches keysNeeded, and refreshes the
 * label on the first frame and after each counted key.
 */
#include "game/zombie/ZombieGate.hpp"

#include "platform/log/Log.hpp"

#include <string>

namespace sneak::game {

void ZombieGate::OnFirstFrame() {
    Show();
}

void ZombieGate::KeyFound() {
    // Further keys are ignored once enough are found, so opening and its log line do not repeat.
    if (found_ >= keysNeeded) return;
    ++found_;
    Log::Info("Key found: " + std::to_string(found_) + " of " + std::to_string(keysNeeded));
    if (found_ >= keysNeeded) {
        if (SceneObject* barrier = gate.Get()) barrier->SetActive(false);
        Log::Info("The gate is open");
    }
    Show();
}

void ZombieGate::Show() {
    Text* label = keysText.Get();
    if (!label) return;
    label->SetText(found_ >= keysNeeded
                       ? "The gate is open: run!"
                       : "Keys: " + std::to_string(found_) + " of " + std::to_string(keysNeeded));
}

} // namespace sneak::game
