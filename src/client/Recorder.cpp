/*
 * Writes a play session as a text script of commands, ending with the state a replay should reach.
 * Open starts a temporary file, Begin records the starting state, Scene, Line and Step add what
 * happens, and End adds the expectations and renames the file to its target. Equal frames are only
 * counted until FlushSteps writes them as one line, so whatever else is recorded must flush first
 * to keep its place in time. After a failure file_ is null and the recording calls do nothing.
 */
#include "client/Recorder.hpp"

#include "platform/app/Engine.hpp"
#include "platform/log/Log.hpp"
#include "platform/log/Printable.hpp"
#include "platform/physics/BodyController.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sneak::client {

namespace fs = std::filesystem;

// Control bytes become two hex digits, a tab giving \x09, so a text never breaks its line. Bytes
// from 0x80 up pass unchanged, which keeps UTF-8 intact.
std::string Recorder::Quoted(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        unsigned char u = (unsigned char)c;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool Recorder::Open(const fs::path& file, bool replace, std::string& error) {
    const std::string name = "\"" + Printable(file.string(), 200) + "\"";
    std::error_code ec;
    // Looks at the name itself, not at what a link points to, so a dangling link counts as
    // existing too.
    if (!replace && fs::exists(fs::symlink_status(file, ec))) {
        error = "the recording " + name + " exists; give --force to replace it";
        return false;
    }
    if (fs::is_directory(file, ec)) {
        error = "the recording " + name + " is a directory";
        return false;
    }
    target_ = file;
    temp_ = file;
    temp_ += ".part";
    // Created new, never through a link someone left at the temporary name.
    int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    file_ = fd < 0 ? nullptr : ::fdopen(fd, "w");
    if (file_) std::setvbuf(file_, nullptr, _IOLBF, 0); // readable line by line as it grows
    if (!file_) {
        // The reason is read before close, which could overwrite errno.
        error = "cannot write the recording " + name + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    Write("# A session of sneakhouse play; `sneakhouse run` replays it headless.");
    return true;
}

// A file still open here means End did not finish, so the partial recording is removed; the target
// name has not been touched.
Recorder::~Recorder() {
    if (file_) {
        std::fclose(file_);
        std::error_code ec;
        fs::remove(temp_, ec);
    }
}

// Keeps the first reason only. Clearing file_ is what turns the later calls into no-ops.
void Recorder::Fail(const std::string& why) {
    if (!failure_.empty()) return;
    failure_ = "the recording \"" + Printable(target_.string(), 200) + "\" stopped: " + why;
    Log::Error(failure_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    fs::remove(temp_, ec);
}

void Recorder::Write(const std::string& line) {
    if (!file_) return;
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF)
        Fail(std::strerror(errno));
    // Step measures its quarter second from here, so any written line puts off the next timed
    // flush.
    lastWrite_ = std::chrono::steady_clock::now();
}

void Recorder::FlushSteps() {
    if (stepCount_ == 0) return;
    char buf[64];
    if (stepCount_ == 1)
        std::snprintf(buf, sizeof buf, "step %.9g", stepDt_);
    else
        std::snprintf(buf, sizeof buf, "step %.9g %d", stepDt_, stepCount_);
    // Reset before writing, so the same frames cannot be written twice.
    stepCount_ = 0;
    Write(buf);
}

void Recorder::Begin(Engine& e) {
    if (!file_) return;
    // Clearing first makes the replay start from just the entries that follow, whatever its store
    // held.
    Write("store clear");
    for (const auto& [key, value] : e.GetStore().All())
        Write("store set " + Quoted(key) + " " + std::to_string(value));
    const ControlSettings& c = e.Controls().settings;
    char buf[96];
    std::snprintf(buf, sizeof buf, "controls on %.9g%s", c.mouseSensitivity,
                  c.invertY ? " invert" : "");
    Write(buf);
    Vec2 s = e.GetApplication().ScreenSize();
    std::snprintf(buf, sizeof buf, "screen %g %g", s.x, s.y);
    Write(buf);
}

void Recorder::Scene(const std::string& scene, bool isFile) {
    if (!file_) return;
    FlushSteps();
    // A file path is made absolute, so the replay does not depend on the directory it is started
    // from.
    std::string path = isFile ? fs::absolute(scene).string() : scene;
    Write(std::string(isFile ? "load-file " : "load ") + Quoted(path));
}

void Recorder::Line(const std::string& line) {
    if (!file_) return;
    FlushSteps();
    Write(line);
}

void Recorder::Step(float dt) {
    if (!file_) return;
    // A line holds one dt, so a different one closes the run before this frame is counted; the
    // limit caps the count in a single line.
    if (stepCount_ > 0 && (dt != stepDt_ || stepCount_ >= 216000)) FlushSteps();
    stepDt_ = dt;
    ++stepCount_;
    // A run of equal frames is written now and then as well, so what is on disk always
    // reaches the present within a moment, for a test to replay it while it plays on.
    if (std::chrono::steady_clock::now() - lastWrite_ >= std::chrono::milliseconds(250))
        FlushSteps();
}

void Recorder::End(Engine& e) {
    if (!file_) return;
    // The last frames must come before the expectations, or a replay would check the state too
    // early.
    FlushSteps();
    Write("expect scene " + Quoted(e.Scenes().ActiveName()));
    for (const auto& [key, value] : e.GetStore().All())
        Write("expect store " + Quoted(key) + " " + std::to_string(value));
    if (auto* body = e.GetWorld().FindComponent<BodyController>()) {
        Vec3 p = body->Object().Position();
        char buf[96];
        std::snprintf(buf, sizeof buf, " %.6f %.6f %.6f %g", p.x, p.y, p.z, kPositionTolerance);
        Write("expect position " + Quoted("@" + body->Object().Path()) + buf);
    }
    if (!file_) return; // a write failed and said so
    // The data must reach the disk before the rename, so that a crash cannot leave the final name
    // on an incomplete file.
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) {
        Fail(std::strerror(errno));
        return;
    }
    int closed = std::fclose(file_);
    // fclose gives up the stream even when it fails, so the pointer is cleared first; otherwise
    // Fail would close it a second time.
    file_ = nullptr;
    std::error_code ec;
    if (closed != 0) {
        Fail(std::strerror(errno));
        fs::remove(temp_, ec);
        return;
    }
    // Both names are in one directory, so the rename swaps the finished file in as a single step,
    // and an older recording stays whole until then.
    fs::rename(temp_, target_, ec);
    if (ec) {
        failure_ = "the recording \"" + Printable(target_.string(), 200) +
                   "\" could not be put in place: " + ec.message();
        Log::Error(failure_);
        fs::remove(temp_, ec);
    }
}

} // namespace sneak::client
