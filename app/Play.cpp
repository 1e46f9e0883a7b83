#include "Desktop.hpp"

#include "client/Desktop.hpp"
#include "client/SdlInput.hpp"
#include "client/Session.hpp"

#include <cstdio>

namespace sneak {

int RunPlayWindow(const EngineFactory& make, const PlayRequest& r) {
    client::SessionOptions options;
    options.scene = r.scene;
    options.settingsFile =
        r.settings.empty() ? client::DefaultSettingsPath() : std::filesystem::path(r.settings);
    options.record = r.record;
    options.quitAfter = r.quitAfter;
    options.simulatedAds = r.simulatedAds;
    options.recordReplace = r.force;
    // The settings say how the window opens.
    options.loaded = client::LoadSettings(options.settingsFile);
    const client::Settings& settings = options.loaded.settings;
    client::WindowOptions window;
    window.fullscreen = settings.fullscreen;
    window.vsync = settings.vsync;
    std::string error;
    auto desktop = client::Desktop::Open(window, error);
    if (!desktop) {
        std::fprintf(stderr, "sneakhouse: %s\n", error.c_str());
        return -1;
    }
    // After the window: the pad is one of SDL's joysticks, gone before SDL itself.
    std::unique_ptr<client::VirtualPad> pad;
    if (!r.controller.empty()) {
        pad = client::VirtualPad::Open(r.controller, error);
        if (!pad) {
            std::fprintf(stderr, "sneakhouse: %s\n", error.c_str());
            return 1;
        }
    }
    auto engine = make(Store::DefaultPath());
    if (!engine) return 1;
    client::Session session(*engine, *desktop, options);
    int rc = session.Run();
    // A session that never reached a scene has nowhere to say it quit in.
    const bool saved = engine->GetStore().WriteFailure().empty();
    if (!engine->Scenes().ActiveName().empty())
        std::printf("sneakhouse: quit in \"%s\"%s\n", engine->Scenes().ActiveName().c_str(),
                    saved ? "; progress is kept in the store" : "");
    return StoreVerdict(*engine, rc);
}

} // namespace sneak
