#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace sneak {
class Engine;
}

namespace sneak::client {

// Writes a played session as a scenario script: the starting store and scene, then for
// every frame the input the frame loop saw and the frame's length, and at the end what
// the session ended with, so a headless replay checks it arrives at the same place.
class Recorder {
public:
    static constexpr float kPositionTolerance = 0.05f;

    // False with a reason when the file cannot be written.
    bool Open(const std::filesystem::path& file, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    ~Recorder();

    // The store as it stands, the controls' settings and the screen size.
    void Begin(Engine& engine);
    // The first scene: a name of the list or a file.
    void Scene(const std::string& scene, bool isFile);
    // One line of input before the next frame ("key w down", "mouse-move 3 -1" ...).
    void Line(const std::string& line);
    // One frame of `dt` seconds (as the loop ran it: a float).
    void Step(float dt);
    // The end state: scene, every store value, the player's position.
    void End(Engine& engine);

private:
    std::FILE* file_ = nullptr;
};

} // namespace sneak::client
