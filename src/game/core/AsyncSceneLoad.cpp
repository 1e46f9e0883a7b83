/*
 * Loads a scene as a routine, with an optional panel, delay and progress label. After the delay it
 * starts the load, then refreshes the label once a frame until the load is done.
 */
#include "game/core/AsyncSceneLoad.hpp"

#include "platform/log/Log.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/time/Time.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sneak::game {

std::string ProgressLabelText(float progress) {
    // A progress of 0.45 gives "50 %"; 0.9 and above give "100 %".
    float p = std::clamp(progress / 0.9f, 0.0f, 1.0f);
    char buf[16];
    // "f0": rounded to a whole number.
    std::snprintf(buf, sizeof buf, "%.0f %%", double(p * 100.0f));
    return buf;
}

namespace {
Routine LoadSceneAsyncWith(SceneManager* scenes, std::string sceneName, AsyncLoadOptions options) {
    if (!scenes) co_return; // the owner has logged the missing service
    // Comes before the wait, which counts scaled time and would not end at a scale of 0.
    if (options.timeScaleToOne) Time::SetTimeScale(1);
    if (SceneObject* panel = options.loadingPanel.Get()) panel->SetActive(true);
    if (options.preWait > 0) co_await Seconds(options.preWait);

    auto load = scenes->LoadSceneAsync(sceneName);
    if (options.logLines) Log::Warning("Load Async Scene");
    while (!load->done) {
        if (Text* label = options.progressLabel.Get())
            label->SetText(ProgressLabelText(load->progress));
        co_await NextFrame();
    }
    if (options.logLines) Log::Warning("Load Async Scene Completed");
}
} // namespace

Routine LoadSceneAsync(const Component& owner, std::string sceneName, AsyncLoadOptions options) {
    // The service is fetched now and the rest passed by value, so the suspended routine holds no
    // reference to the owner or to the caller's strings.
    return LoadSceneAsyncWith(owner.Service<SceneManager>(), std::move(sceneName),
                              std::move(options));
}

} // namespace sneak::game
