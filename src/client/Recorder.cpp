#include "client/Recorder.hpp"

#include "platform/app/Engine.hpp"
#include "platform/physics/BodyController.hpp"

namespace sneak::client {

bool Recorder::Open(const std::filesystem::path& file, std::string& error) {
    file_ = std::fopen(file.c_str(), "w");
    if (!file_) {
        error = "cannot write the recording \"" + file.string() + "\"";
        return false;
    }
    std::fprintf(file_, "# A session of sneakhouse play; `sneakhouse run` replays it headless.\n");
    return true;
}

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

void Recorder::Begin(Engine& e) {
    if (!file_) return;
    std::fprintf(file_, "store clear\n");
    for (const auto& [key, value] : e.GetStore().All())
        std::fprintf(file_, "store set %s %d\n", key.c_str(), value);
    const ControlSettings& c = e.Controls().settings;
    std::fprintf(file_, "controls on %.9g%s\n", c.mouseSensitivity, c.invertY ? " invert" : "");
    Vec2 s = e.GetApplication().ScreenSize();
    std::fprintf(file_, "screen %g %g\n", s.x, s.y);
}

void Recorder::Scene(const std::string& scene, bool isFile) {
    if (!file_) return;
    std::string path = isFile ? std::filesystem::absolute(scene).string() : scene;
    std::fprintf(file_, "%s \"%s\"\n", isFile ? "load-file" : "load", path.c_str());
}

void Recorder::Line(const std::string& line) {
    if (file_) std::fprintf(file_, "%s\n", line.c_str());
}

void Recorder::Step(float dt) {
    if (file_) std::fprintf(file_, "step %.9g\n", dt);
}

void Recorder::End(Engine& e) {
    if (!file_) return;
    std::fprintf(file_, "expect scene %s\n", e.Scenes().ActiveName().c_str());
    for (const auto& [key, value] : e.GetStore().All())
        std::fprintf(file_, "expect store %s %d\n", key.c_str(), value);
    if (auto* body = e.GetWorld().FindComponent<BodyController>()) {
        Vec3 p = body->Object().Position();
        std::fprintf(file_, "expect position \"@%s\" %.6f %.6f %.6f %g\n",
                     body->Object().Path().c_str(), p.x, p.y, p.z, kPositionTolerance);
    }
    std::fclose(file_);
    file_ = nullptr;
}

} // namespace sneak::client
