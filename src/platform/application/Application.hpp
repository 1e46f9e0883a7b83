#pragma once

#include "platform/math/Vec2.hpp"
#include "platform/reflect/FieldTraits.hpp"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sneak {

enum class PlatformKind { Linux, Windows, MacOS, Android, IOS };

template <>
struct EnumNames<PlatformKind> {
    static constexpr std::array names = {"linux", "windows", "macos", "android", "ios"};
};

// Hands a checked link to the desktop's browser.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void Open(const std::string& url) = 0;
};

// Starts `program URL` directly, without a shell, so nothing in the link is ever read
// as a command; the link is one argument of its own. The child is reaped in the
// background and its result is not looked at.
class SpawnLinkOpener : public LinkOpener {
public:
    explicit SpawnLinkOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    void Open(const std::string& url) override;

private:
    std::string program_;
};

// What the game asks of the application around it: frame pacing, links, quitting,
// its identifier and the platform it runs on.
class Application {
public:
    static constexpr std::string_view kDefaultIdentifier = "com.sneakhouse.game";
    static constexpr size_t kOpenedLinksKept = 64;

    Application();

    // Frames per second the desktop loop paces itself to; 0 or less: no target (the
    // display's rate). Headless runs always step the fixed frame time.
    void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
    int TargetFrameRate() const { return targetFrameRate_; }

    // Opens an http or https link in the browser. Anything else (file:, javascript:,
    // a bare path, a link with spaces or control characters) is refused with an error
    // log line naming it. Every accepted link is recorded, so headless runs can check
    // what would have opened; without an opener nothing else happens.
    bool OpenLink(std::string_view url);
    const std::vector<std::string>& OpenedLinks() const { return opened_; }
    bool WasOpened(std::string_view url) const;
    void SetLinkOpener(std::unique_ptr<LinkOpener> opener) { opener_ = std::move(opener); }

    // Asks the run loop to stop after this frame; recorded, never exits on the spot.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Asks for the settings screen (a menu's "Settings" button). A desktop client takes
    // the request and opens its screen; headless runs only record that it was asked.
    void RequestSettings() {
        ++settingsRequests_;
        settingsPending_ = true;
    }
    int SettingsRequests() const { return settingsRequests_; }
    // True once per request: the client opens its screen on it.
    bool TakeSettingsRequest() { return std::exchange(settingsPending_, false); }

    // The application's identifier (its package name): dot-separated parts of letters,
    // digits and underscores, each starting with a letter, at least two parts.
    const std::string& Identifier() const { return identifier_; }
    bool SetIdentifier(std::string_view identifier, std::string& error);

    PlatformKind Platform() const { return platform_; }
    std::string_view PlatformName() const;
    void SetPlatform(PlatformKind platform) { platform_ = platform; }
    // For `--platform NAME` and scripts; false with a message naming the valid names.
    bool SetPlatform(std::string_view name, std::string& error);
    static std::span<const char* const> PlatformNames();
    bool IsMobilePlatform() const {
        return platform_ == PlatformKind::Android || platform_ == PlatformKind::IOS;
    }

    // The window's size in pixels (headless: a fixed 1280 × 720); widgets lay out in it.
    Vec2 ScreenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 size) { screenSize_ = size; }

private:
    int targetFrameRate_ = 0;
    std::vector<std::string> opened_;
    std::unique_ptr<LinkOpener> opener_;
    bool quitRequested_ = false;
    int settingsRequests_ = 0;
    bool settingsPending_ = false;
    std::string identifier_{kDefaultIdentifier};
    PlatformKind platform_;
    Vec2 screenSize_{1280, 720};
};

// Why a link may not be opened, or empty when it may.
std::string LinkRefusal(std::string_view url);

} // namespace sneak
