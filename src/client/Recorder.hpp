#pragma once

#include <chrono>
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
// Every value is quoted and escaped as the script language reads it, runs of equal frames
// are one line (written at least four times a second), and the script is written beside its target
// and renamed over it at the end, so a recording is whole or absent.
class Recorder {
public:
    static constexpr float kPositionTolerance = 0.05f;

    // False with a reason when the file cannot be written, or exists and `replace` is
    // not set.
    bool Open(const std::filesystem::path& file, bool replace, std::string& error);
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
    // The end state: scene, every store value, the player's position; then the rename.
    void End(Engine& engine);

    // Why the recording stopped (a write failed, with its reason); empty while it is fine.
    const std::string& Failure() const { return failure_; }

    // `text` as one quoted word of a script: backslash, quote and control bytes escaped.
    static std::string Quoted(const std::string& text);

private:
    void Write(const std::string& line);
    void FlushSteps();
    void Fail(const std::string& why);

    std::FILE* file_ = nullptr;
    std::filesystem::path target_, temp_;
    std::string failure_;
    float stepDt_ = 0;
    int stepCount_ = 0;
    std::chrono::steady_clock::time_point lastWrite_;
};

} // namespace sneak::client
