// A random session recorded and replayed: store keys of any bytes, runs of frames of odd
// lengths and input lines. The recording must replay headless and restore every key.

#include "FuzzSupport.hpp"

#include "client/Recorder.hpp"
#include "platform/app/Scenario.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

using namespace sneak;

namespace {

// Reads the input as a stream of small decisions.
struct Bytes {
    const uint8_t* at;
    size_t left;
    uint8_t Next() {
        if (left == 0) return 0;
        --left;
        return *at++;
    }
    std::string Text(size_t most) {
        size_t n = std::min<size_t>(Next() % (most + 1), left);
        std::string s(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return s;
    }
};

constexpr const char* kLines[] = {
    "key w down",           "key w up",         "mouse-move 3 -1", "mouse-button left down",
    "mouse-button left up", "stick move-x 0.5", "screen 1280 720"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    Engine& played = fuzz::SharedEngine();
    played.GetStore().DeleteAll();
    std::map<std::string, int> keys;
    for (int n = in.Next() % 16; n > 0; --n) {
        std::string key = in.Text(24);
        int value = int(in.Next()) - 128;
        played.GetStore().SetInt(key, value);
        keys[key] = value;
    }
    const std::filesystem::path file = fuzz::TempDir() / "session.scn";
    client::Recorder rec;
    std::string error;
    if (!rec.Open(file, true, error)) std::abort();
    rec.Begin(played);
    int frames = 0;
    while (in.left > 0 && frames < 400) {
        uint8_t op = in.Next();
        if (op < 32) {
            rec.Line(kLines[op % std::size(kLines)]);
        } else {
            // Frame lengths a desktop loop may measure, some repeating.
            float dt = (op & 1) ? 1.0f / 60 : 0.001f + float(in.Next()) / 2600.0f;
            for (int n = op % 7 + 1; n > 0 && frames < 400; --n, ++frames)
                rec.Step(dt);
        }
    }
    rec.End(played);
    if (!rec.Failure().empty()) std::abort();

    // The replay runs on the same engine from a cleared store.
    played.GetStore().DeleteAll();
    Log::ClearCaptured();
    ScenarioRunner runner(played);
    if (!runner.RunFile(file)) {
        std::fprintf(stderr, "replay failed: %s\n", runner.LastError().c_str());
        std::abort();
    }
    for (const auto& [key, value] : keys)
        if (played.GetStore().GetInt(key, value + 1) != value) std::abort();
    return 0;
}
