#pragma once

#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/time/Routine.hpp"
#include "platform/ui/Text.hpp"

#include <string>

namespace sneak::game {

// The options that tell the variants of the asynchronous scene load apart.
struct AsyncLoadOptions {
    Ref<SceneObject> loadingPanel; // shown first, when set
    float preWait = 0;             // seconds of scaled time before the load starts
    Ref<Text> progressLabel;       // "NN %" while loading, when set
    bool logLines = false;         // "Load Async Scene" / "Load Async Scene Completed"
    bool timeScaleToOne = false;   // set the time scale to 1 before anything else
};

// The progress label's text: progress / 0.9 clamped to 0..1, as a whole percentage.
std::string ProgressLabelText(float progress);

// The common routine shape of every asynchronous scene load. Start it on the
// component that owns it: StartRoutine(LoadSceneAsync(*this, "GamePlay", options)); the
// scenes are the owner's world's.
Routine LoadSceneAsync(const Component& owner, std::string sceneName, AsyncLoadOptions options);

} // namespace sneak::game
