#pragma once

// The desktop parts of the sneakhouse command: the play window and pictures of scenes.

#include "platform/app/Engine.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sneak {

// Makes the engine with the command's global options; null after printing why.
using EngineFactory = std::function<std::unique_ptr<Engine>(const std::string& defaultStore)>;

struct ShotRequest {
    std::string scene; // a scene name of the list or a .scene.json file
    std::string out;
    int frames = 30;
    int width = 1280, height = 720;
    // A pose for the drawing camera, {x, y, z, pitch, yaw} in world units and degrees;
    // empty keeps the scene's.
    std::vector<float> camera;
    std::vector<std::string> hide; // object paths turned off for the picture (a ceiling)
    std::string script;            // a scenario run after the scene settles, before the frames
};
int RunShot(const EngineFactory& make, const ShotRequest& request);

struct PlayRequest {
    std::string record;        // a scenario file the session is written to
    std::string settings;      // empty: $XDG_CONFIG_HOME/sneakhouse/settings.json
    std::string scene;         // empty: the start scene
    int quitAfter = 0;         // frames; 0 plays until the player quits
    bool simulatedAds = false; // --ads was given: show the simulated ads
    bool force = false;        // --record may replace an existing file
    std::string controller;    // lines that drive a virtual game controller (file or fifo)
};
// Plays in a window; -1 when no window can be opened (the caller goes headless).
int RunPlayWindow(const EngineFactory& make, const PlayRequest& request);

// A command ends non-zero when progress could not be saved, naming the store and the
// cause on stderr; otherwise `rc`.
int StoreVerdict(Engine& engine, int rc);

// "WxH" into its numbers; false unless both are 16..8192.
bool ParseSize(const std::string& text, int& width, int& height);

} // namespace sneak
