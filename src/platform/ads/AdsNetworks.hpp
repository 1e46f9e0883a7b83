#pragma once

#include "platform/ads/AdsWorker.hpp"
#include "platform/reflect/DataError.hpp"

#include <filesystem>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sneak::ads {

// What the simulated networks do: which network fills each kind of ad, how long a load
// takes, and how the viewer ends an ad. "primary" means both networks fill (the game
// prefers the primary), "fallback" only the second network, "none" neither.
enum class Fill { Primary, Fallback, None };
enum class Outcome { Completed, Skipped, Closed, Failed };
enum class AdKind { Interstitial, Rewarded };

struct Settings {
    Fill interstitial = Fill::Primary;
    Fill rewarded = Fill::Primary;
    double loadDelay = 0; // seconds of unscaled frame time
    Outcome outcome = Outcome::Completed;

    bool Fills(AdKind kind, bool primaryNetwork) const {
        const Fill f = kind == AdKind::Interstitial ? interstitial : rewarded;
        return f == Fill::Primary || (f == Fill::Fallback && !primaryNetwork);
    }
};

inline constexpr std::array kFillNames = {"primary", "fallback", "none"};
inline constexpr std::array kOutcomeNames = {"completed", "skipped", "closed", "failed"};

// Reads "interstitial=fallback,rewarded=none,delay=0.5,outcome=skipped" (any subset,
// in any order) into `out`; false with the reason for the first bad part.
bool ParseSettings(std::string_view text, Settings& out, std::string& error);
bool ParseFill(std::string_view word, Fill& out);
bool ParseOutcome(std::string_view word, Outcome& out);

class MobileAds;

// Who watches a full-screen ad. Headless runs have none and the settings' outcome
// decides; the desktop shows an overlay and reports how the player ended it.
class AdViewer {
public:
    virtual ~AdViewer() = default;
    // Frame thread: shows an ad of `kind`; `done` is called once, on the frame thread.
    virtual void Present(AdKind kind, std::function<void(Outcome)> done) = 0;
};

// --- the mobile ads SDK ------------------------------------------------------------------

struct AdRequest {}; // no options are used
struct Reward {
    std::string type = "reward";
    double amount = 1;
};

// A primary ad object for one unit. Its events run on the frame thread; an object that
// was destroyed or dropped before its event is due hears nothing.
class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
public:
    std::function<void()> onClosed;
    std::function<void()> onFailedToShow;
    std::function<void()> onFailedToLoad;

    void Load(const AdRequest& request);
    bool IsLoaded() const { return loaded_ && !destroyed_; }
    void Show();
    void Destroy();
    const std::string& UnitId() const { return unit_; }

private:
    friend class MobileAds;

    InterstitialAd(MobileAds& sdk, std::string unit) : sdk_(sdk), unit_(std::move(unit)) {}
    MobileAds& sdk_;
    std::string unit_;
    bool loaded_ = false;
    bool destroyed_ = false;
};

class RewardedAd : public std::enable_shared_from_this<RewardedAd> {
public:
    std::function<void()> onFailedToShow;
    std::function<void(const Reward&)> onUserEarnedReward;
    std::function<void()> onClosed;
    std::function<void()> onFailedToLoad;

    void Load(const AdRequest& request);
    bool IsLoaded() const { return loaded_; }
    void Show();
    const std::string& UnitId() const { return unit_; }

private:
    friend class MobileAds;

    RewardedAd(MobileAds& sdk, std::string unit) : sdk_(sdk), unit_(std::move(unit)) {}
    MobileAds& sdk_;
    std::string unit_;
    bool loaded_ = false;
};

// The primary network. Unit identifiers take its own form, "pub-" and sixteen digits,
// a slash and ten digits; any other identifier fails to load.
class MobileAds {
public:
    MobileAds(AdsWorker& worker, const Settings& settings, const double& now,
              AdViewer* const& viewer)
        : worker_(worker), settings_(settings), now_(now), viewer_(viewer) {}

    void Initialize(std::function<void()> onComplete);
    bool IsInitialized() const { return initialized_; }
    std::shared_ptr<InterstitialAd> CreateInterstitial(std::string unitId);
    std::shared_ptr<RewardedAd> CreateRewarded(std::string unitId);
    static bool ValidUnitId(std::string_view id);

    // Scripts: every live ad of `kind` is ready now when `ready`, or loses its ad.
    void SetReady(AdKind kind, bool ready);

private:
    friend class InterstitialAd;
    friend class RewardedAd;
    template <class Ad>
    void LoadAd(Ad& ad, AdKind kind);
    AdsWorker& worker_;
    const Settings& settings_;
    const double& now_;
    AdViewer* const& viewer_;
    bool initialized_ = false;
    std::vector<std::weak_ptr<InterstitialAd>> interstitials_;
    std::vector<std::weak_ptr<RewardedAd>> rewardeds_;
};

// --- the second network ------------------------------------------------------------------

enum class InitError { InternalError, InvalidArgument };
enum class LoadError { InitializeFailed, InvalidArgument, NoFill };
enum class ShowError { NotInitialized, NotReady, VideoPlayerError, InvalidArgument };
enum class ShowState { Skipped, Completed, Unknown };
std::string_view Name(InitError e);
std::string_view Name(LoadError e);
std::string_view Name(ShowError e);
std::string_view Name(ShowState s);

struct InitListener {
    std::function<void()> onComplete;
    std::function<void(InitError, const std::string&)> onFailed;
};
struct LoadListener {
    std::function<void(const std::string& unit)> onLoaded;
    std::function<void(const std::string& unit, LoadError, const std::string&)> onFailed;
};
struct ShowListener {
    std::function<void(const std::string& unit, ShowError, const std::string&)> onFailure;
    std::function<void(const std::string& unit)> onStart;
    std::function<void(const std::string& unit)> onClick;
    std::function<void(const std::string& unit, ShowState)> onComplete;
};

// Ad units are loaded and shown by name; the network knows each unit's kind.
class FallbackNetwork {
public:
    FallbackNetwork(AdsWorker& worker, const Settings& settings, const double& now,
                    AdViewer* const& viewer)
        : worker_(worker), settings_(settings), now_(now), viewer_(viewer) {}

    void DeclareUnit(std::string unit, AdKind kind) { kinds_[std::move(unit)] = kind; }
    // An application identifier is letters and digits, 1 to 64 of them.
    void Initialize(std::string appId, bool testMode, InitListener listener);
    // 1 to 64 letters and digits.
    static bool ValidAppId(std::string_view id);
    bool IsInitialized() const { return initialized_; }
    bool TestMode() const { return testMode_; }
    void Load(const std::string& unit, LoadListener listener);
    void Show(const std::string& unit, ShowListener listener);
    bool IsReady(const std::string& unit) const;

    // Scripts: units of `kind` that were asked for are ready now, or lose their ad.
    void SetReady(AdKind kind, bool ready);

private:
    struct Unit {
        bool loaded = false;
        bool loading = false;
        LoadListener lastLoad; // answered again when a script makes the unit ready
    };
    const AdKind* KindOf(const std::string& unit) const;
    void Answer(const std::string& unit, LoadListener listener, bool filled, double due);
    AdsWorker& worker_;
    const Settings& settings_;
    const double& now_;
    AdViewer* const& viewer_;
    bool initialized_ = false;
    bool testMode_ = true;
    std::map<std::string, AdKind, std::less<>> kinds_;
    std::map<std::string, Unit, std::less<>> units_;
};

// Settings of the deployment (assets/ads.json): the primary network's unit identifiers,
// the second network's application identifier and its ad units.
struct Deployment {
    static constexpr const char* kFile = "ads.json";
    std::string interstitialUnit;
    std::string rewardedUnit;
    std::string fallbackAppId;
    std::map<std::string, AdKind, std::less<>> fallbackUnits;
};

// Both networks, their settings and their thread. The frame loop pumps it once a
// frame; a scenario also pumps it between its lines, so an answer due now is in before
// the next line looks.
class AdsSystem {
public:
    AdsSystem() = default;

    // Reads the deployment file and tells the second network its units; false with the
    // faults in `errors`.
    bool LoadDeployment(const std::filesystem::path& assetDir, DataErrors& errors);
    const Deployment& GetDeployment() const { return deployment_; }

    Settings& GetSettings() { return settings_; }
    MobileAds& Primary() { return primary_; }
    FallbackNetwork& Fallback() { return fallback_; }

    void Pump(double now);
    void Pump() { Pump(now_); }
    double Now() const { return now_; }
    size_t Pending() const { return worker_.Pending(); }

    // The desktop's overlay; null gives the settings' outcome back (headless).
    void SetViewer(std::unique_ptr<AdViewer> viewer) {
        viewerOwner_ = std::move(viewer);
        viewer_ = viewerOwner_.get();
    }

    // Scripts: `kind` served by `fill` from now on, and the live ads follow at once.
    void SetFill(AdKind kind, Fill fill);

private:
    Deployment deployment_;
    Settings settings_;
    double now_ = 0;
    AdsWorker worker_;
    std::unique_ptr<AdViewer> viewerOwner_;
    AdViewer* viewer_ = nullptr;
    MobileAds primary_{worker_, settings_, now_, viewer_};
    FallbackNetwork fallback_{worker_, settings_, now_, viewer_};
};

} // namespace sneak::ads
