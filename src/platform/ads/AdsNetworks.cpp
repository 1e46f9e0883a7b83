/*
 * Plays the part of two ad networks, with load results taken from Settings and show results from a
 * viewer or, without one, from Settings too. A request works out its answer, posts it to the
 * AdsWorker with a due time, and the worker raises the handler back on the frame thread; Ask is
 * the common route for this, and Present builds on it for shows. AdsSystem::Pump moves the shared
 * clock and drives the worker, so callbacks depend on it being called. A network's load marks an
 * ad or unit as loaded, and Show uses that mark up.
 */
#include "platform/ads/AdsNetworks.hpp"

#include "platform/log/Printable.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace sneak::ads {

namespace {

// Returns the enumerator whose value is the position of the matching name, so each name table has
// to follow its enum's order. On no match, out is left alone.
template <class E, size_t N>
bool ParseName(std::string_view word, const std::array<const char*, N>& names, E& out) {
    for (size_t i = 0; i < N; ++i)
        if (word == names[i]) {
            out = E(i);
            return true;
        }
    return false;
}

bool AllDigits(std::string_view s) {
    // The empty string is refused explicitly, since all_of is true for an empty range. The
    // unsigned char parameter matters because isdigit is undefined for negative values.
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A decision the network makes on its thread, handed back to the frame thread. The
// handler is built on the frame thread and only travels through the worker.
template <class Decide, class Handler>
void Ask(AdsWorker& worker, double due, Decide decide, Handler handler) {
    // Two hops: the outer function runs on the worker when due and takes the decision, then Raise
    // queues the handler with that answer. Both lambdas are mutable so that the handler can be
    // moved along instead of copied.
    worker.Post(due,
                [decide = std::move(decide), handler = std::move(handler)](AdsWorker& w) mutable {
                    auto answer = decide();
                    w.Raise([handler = std::move(handler), answer]() mutable { handler(answer); });
                });
}

// The outcome of a show: a failure when nothing was ready, else the viewer's (or, with
// none, the settings'), handed to the frame thread through the worker.
void Present(AdsWorker& worker, const Settings& settings, const double& now, AdViewer* viewer,
             AdKind kind, bool ready, std::function<void(Outcome)> handler) {
    if (ready && viewer) {
        // The worker and the clock are captured by reference and used when the viewer answers, so
        // the due time is that later moment, and both must outlive an open viewer.
        viewer->Present(kind, [&worker, &now, handler = std::move(handler)](Outcome o) mutable {
            Ask(
                worker, now, [o] { return o; }, std::move(handler));
        });
        return;
    }
    // Reached without a viewer or with nothing ready. An ad that was not ready fails whatever
    // outcome the settings name.
    const Outcome outcome = ready ? settings.outcome : Outcome::Failed;
    Ask(
        worker, now, [outcome] { return outcome; }, std::move(handler));
}

template <class T>
void Prune(std::vector<std::weak_ptr<T>>& list) {
    // Drops entries whose ad is gone, so that the lists do not grow with each ad ever created.
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
}

} // namespace

bool ParseFill(std::string_view word, Fill& out) {
    return ParseName(word, kFillNames, out);
}
bool ParseOutcome(std::string_view word, Outcome& out) {
    return ParseName(word, kOutcomeNames, out);
}

bool ParseSettings(std::string_view text, Settings& out, std::string& error) {
    // Parsing works on a copy that starts from the current settings: keys not mentioned keep their
    // values, and an error at any part leaves out untouched. With "rewarded=none,delay=x" the bad
    // delay also discards the change to rewarded.
    Settings s = out;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view part = text.substr(0, comma);
        // After the last part there is no comma and text becomes empty, which ends the loop. A
        // trailing comma is therefore accepted, while "a=1,,b=2" yields an empty part that fails
        // as not KEY=VALUE.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos) {
            error = "\"" + std::string(part) + "\" is not KEY=VALUE";
            return false;
        }
        const std::string_view key = part.substr(0, eq), value = part.substr(eq + 1);
        bool ok = false;
        if (key == "interstitial")
            ok = ParseFill(value, s.interstitial);
        else if (key == "rewarded")
            ok = ParseFill(value, s.rewarded);
        else if (key == "outcome")
            ok = ParseOutcome(value, s.outcome);
        else if (key == "delay") {
            double d = -1;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), d);
            // The whole value has to be consumed, so "2s" is refused although from_chars reads the
            // 2. The isfinite test is there because from_chars also accepts "inf" and "nan".
            ok = ec == std::errc() && end == value.data() + value.size() && std::isfinite(d) &&
                 d >= 0 && d <= 3600;
            if (ok) s.loadDelay = d;
        } else {
            error =
                "unknown key \"" + std::string(key) + "\" (interstitial, rewarded, delay, outcome)";
            return false;
        }
        if (!ok) {
            error = "bad value \"" + std::string(value) + "\" for " + std::string(key) +
                    (key == "delay"     ? " (seconds, 0 to 3600)"
                     : key == "outcome" ? " (completed, skipped, closed, failed)"
                                        : " (primary, fallback, none)");
            return false;
        }
    }
    out = s;
    return true;
}

// --- mobile ads SDK --------------------------------------------------------------------

bool MobileAds::ValidUnitId(std::string_view id) {
    // The length must be 31: "pub-" at 0 to 3, sixteen digits at 4 to 19, the slash at 20 and ten
    // digits at 21 to 30. The length test comes first, which keeps id[20] in range.
    if (id.size() != 4 + 16 + 1 + 10 || id.substr(0, 4) != "pub-" || id[20] != '/') return false;
    return AllDigits(id.substr(4, 16)) && AllDigits(id.substr(21));
}

void MobileAds::Initialize(std::function<void()> onComplete) {
    Ask(
        worker_, now_, [] { return true; },
        [this, onComplete = std::move(onComplete)](bool) {
            initialized_ = true;
            if (onComplete) onComplete();
        });
}

std::shared_ptr<InterstitialAd> MobileAds::CreateInterstitial(std::string unitId) {
    std::shared_ptr<InterstitialAd> ad(new InterstitialAd(*this, std::move(unitId)));
    Prune(interstitials_);
    // The list takes a weak reference, so the caller's pointer is what keeps the ad alive.
    interstitials_.push_back(ad);
    return ad;
}

std::shared_ptr<RewardedAd> MobileAds::CreateRewarded(std::string unitId) {
    std::shared_ptr<RewardedAd> ad(new RewardedAd(*this, std::move(unitId)));
    Prune(rewardeds_);
    rewardeds_.push_back(ad);
    return ad;
}

template <class Ad>
void MobileAds::LoadAd(Ad& ad, AdKind kind) {
    // The answer is fixed when the load is requested; a fill setting changed during the delay does
    // not alter it. An invalid unit identifier shows up as an ordinary failed load.
    const bool filled = settings_.Fills(kind, true) && ValidUnitId(ad.unit_);
    std::weak_ptr<Ad> weak = std::static_pointer_cast<Ad>(ad.shared_from_this());
    Ask(
        worker_, now_ + settings_.loadDelay, [filled] { return filled; },
        [weak](bool ok) {
            // An ad dropped during the delay gets no callback. While the handler runs, the locked
            // pointer keeps the ad alive even if the handler releases its owner. Success has no
            // callback here, so callers look at the loaded state.
            auto a = weak.lock();
            if (!a) return;
            a->loaded_ = ok;
            if (!ok && a->onFailedToLoad) a->onFailedToLoad();
        });
}

// Changes the state of the living ads at once and raises no events, including for ads that never
// asked for a load.
void MobileAds::SetReady(AdKind kind, bool ready) {
    auto apply = [ready](auto& list) {
        for (auto& w : list)
            if (auto a = w.lock()) a->loaded_ = ready;
    };
    if (kind == AdKind::Interstitial)
        apply(interstitials_);
    else
        apply(rewardeds_);
}

void InterstitialAd::Load(const AdRequest&) {
    if (destroyed_) return;
    sdk_.LoadAd(*this, AdKind::Interstitial);
}

void InterstitialAd::Show() {
    std::weak_ptr<InterstitialAd> weak = weak_from_this();
    const bool ready = IsLoaded();
    // Cleared before the outcome is known, so one load pays for one show attempt even when that
    // attempt fails.
    loaded_ = false;
    Present(sdk_.worker_, sdk_.settings_, sdk_.now_, sdk_.viewer_, AdKind::Interstitial, ready,
            [weak](Outcome o) {
                // The show may end long after the call, so the ad is looked up again; one that was
                // released or destroyed meanwhile stays silent.
                auto a = weak.lock();
                if (!a || a->destroyed_) return;
                auto& handler = o != Outcome::Failed ? a->onClosed : a->onFailedToShow;
                if (handler) handler();
            });
}

void InterstitialAd::Destroy() {
    destroyed_ = true;
    loaded_ = false;
}

void RewardedAd::Load(const AdRequest&) {
    sdk_.LoadAd(*this, AdKind::Rewarded);
}

// A completed show calls onUserEarnedReward and then onClosed; a skipped or closed one calls
// onClosed alone, and a failed one onFailedToShow alone.
void RewardedAd::Show() {
    std::weak_ptr<RewardedAd> weak = weak_from_this();
    const bool ready = IsLoaded();
    loaded_ = false;
    Present(sdk_.worker_, sdk_.settings_, sdk_.now_, sdk_.viewer_, AdKind::Rewarded, ready,
            [weak](Outcome o) {
                auto a = weak.lock();
                if (!a) return;
                if (o == Outcome::Failed) {
                    if (a->onFailedToShow) a->onFailedToShow();
                    return;
                }
                if (o == Outcome::Completed && a->onUserEarnedReward) {
                    a->onUserEarnedReward(Reward{});
                    // The handler may have dropped the last owner of this ad.
                    if (weak.expired()) return;
                }
                if (a->onClosed) a->onClosed();
            });
}

// --- second network ------------------------------------------------------------------

std::string_view Name(InitError e) {
    // The enum value is the index, here and in the three overloads below, so the strings must stay
    // in the order of the enumerators.
    constexpr std::array names = {"INTERNAL_ERROR", "INVALID_ARGUMENT"};
    return names[size_t(e)];
}
std::string_view Name(LoadError e) {
    constexpr std::array names = {"INITIALIZE_FAILED", "INVALID_ARGUMENT", "NO_FILL"};
    return names[size_t(e)];
}
std::string_view Name(ShowError e) {
    constexpr std::array names = {"NOT_INITIALIZED", "NOT_READY", "VIDEO_PLAYER_ERROR",
                                  "INVALID_ARGUMENT"};
    return names[size_t(e)];
}
std::string_view Name(ShowState s) {
    constexpr std::array names = {"SKIPPED", "COMPLETED", "UNKNOWN"};
    return names[size_t(s)];
}

bool FallbackNetwork::ValidAppId(std::string_view id) {
    return !id.empty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c); });
}

void FallbackNetwork::Initialize(std::string appId, bool testMode, InitListener listener) {
    const bool valid = ValidAppId(appId);
    testMode_ = testMode;
    Ask(
        worker_, now_ + settings_.loadDelay, [valid] { return valid; },
        [this, appId, listener = std::move(listener)](bool ok) {
            // Once set, the flag stays: a later call with an invalid identifier reports failure
            // but does not undo an earlier success.
            initialized_ = initialized_ || ok;
            if (ok) {
                if (listener.onComplete) listener.onComplete();
            } else if (listener.onFailed) {
                listener.onFailed(InitError::InvalidArgument, "invalid application identifier \"" +
                                                                  Printable(appId, 120) + "\"");
            }
        });
}

const AdKind* FallbackNetwork::KindOf(const std::string& unit) const {
    auto it = kinds_.find(unit);
    // Null means the unit was never declared, which Load and Show report as InvalidArgument.
    return it == kinds_.end() ? nullptr : &it->second;
}

void FallbackNetwork::Answer(const std::string& unit, LoadListener listener, bool filled,
                             double due) {
    Ask(
        worker_, due, [filled] { return filled; },
        [this, unit, listener = std::move(listener)](bool ok) {
            Unit& u = units_[unit];
            u.loading = false;
            // A failed load does not throw away an ad that an earlier load had already brought in.
            u.loaded = u.loaded || ok;
            if (ok) {
                if (listener.onLoaded) listener.onLoaded(unit);
            } else if (listener.onFailed) {
                listener.onFailed(unit, LoadError::NoFill, "no ad to fill the request");
            }
        });
}

void FallbackNetwork::Load(const std::string& unit, LoadListener listener) {
    const AdKind* kind = KindOf(unit);
    if (!initialized_ || !kind) {
        const LoadError error =
            !initialized_ ? LoadError::InitializeFailed : LoadError::InvalidArgument;
        const std::string message =
            !initialized_ ? "the network is not initialised" : "unknown ad unit \"" + unit + "\"";
        // Refusals take the same route through the worker as real answers, but without the load
        // delay.
        Ask(
            worker_, now_, [] { return 0; },
            [unit, error, message, onFailed = listener.onFailed](int) {
                if (onFailed) onFailed(unit, error, message);
            });
        return;
    }
    Unit& u = units_[unit];
    // The listener is copied here, before it is moved into Answer, because SetReady may need it
    // again to announce an ad that turns up later.
    u.lastLoad = listener;
    u.loading = true;
    Answer(unit, std::move(listener), settings_.Fills(*kind, false), now_ + settings_.loadDelay);
}

bool FallbackNetwork::IsReady(const std::string& unit) const {
    auto it = units_.find(unit);
    return it != units_.end() && it->second.loaded;
}

void FallbackNetwork::Show(const std::string& unit, ShowListener listener) {
    // The tests below run from the most basic cause to the least: network not initialised, then
    // unknown unit, then no ad, which is the value set here.
    ShowError error = ShowError::NotReady;
    bool ready = false;
    if (!initialized_)
        error = ShowError::NotInitialized;
    else if (!KindOf(unit))
        error = ShowError::InvalidArgument;
    else if (IsReady(unit))
        ready = true;
    if (ready) units_[unit].loaded = false;
    // KindOf may be null for an unknown unit, so it is dereferenced only when ready. The
    // Interstitial stand-by is never used, as Present ignores the kind when nothing is ready.
    const AdKind kind = ready ? *KindOf(unit) : AdKind::Interstitial;
    Present(worker_, settings_, now_, viewer_, kind, ready,
            [unit, error, ready, listener = std::move(listener)](Outcome o) {
                // Failed covers two cases: an ad that was ready but did not play gives
                // VideoPlayerError, while one that was not ready gives the reason found before the
                // show.
                if (o == Outcome::Failed) {
                    if (listener.onFailure)
                        listener.onFailure(unit, ready ? ShowError::VideoPlayerError : error,
                                           ready ? "the video could not be played"
                                                 : "the ad unit has no ad to show");
                    return;
                }
                // Both callbacks arrive after the show has ended, onStart directly before
                // onComplete. An outcome of Closed is reported as Unknown.
                if (listener.onStart) listener.onStart(unit);
                const ShowState state = o == Outcome::Completed ? ShowState::Completed
                                        : o == Outcome::Skipped ? ShowState::Skipped
                                                                : ShowState::Unknown;
                if (listener.onComplete) listener.onComplete(unit, state);
            });
}

void FallbackNetwork::SetReady(AdKind kind, bool ready) {
    for (auto& [name, u] : units_) {
        const AdKind* k = KindOf(name);
        if (!k || *k != kind) continue;
        if (!ready) {
            u.loaded = false;
        } else if (!u.loaded && !u.loading && u.lastLoad.onLoaded) {
            u.loading = true;
            // Due at now_, without the load delay. Units with a load in flight are left out and
            // keep the answer fixed at their request.
            Answer(name, u.lastLoad, true, now_);
        }
    }
}

// --- both ------------------------------------------------------------------------------

void AdsSystem::Pump(double now) {
    // Time never runs backwards here: after 5.0, a call with 4.2 leaves now_ at 5.0.
    now_ = std::max(now_, now);
    worker_.Pump(now_);
}

void AdsSystem::SetFill(AdKind kind, Fill fill) {
    (kind == AdKind::Interstitial ? settings_.interstitial : settings_.rewarded) = fill;
    // The setting governs later loads, and these calls bring present ads into line. Fill::Fallback
    // empties the first network and fills the second, Fill::Primary fills both, and Fill::None
    // empties both.
    primary_.SetReady(kind, fill == Fill::Primary);
    fallback_.SetReady(kind, fill != Fill::None);
}

} // namespace sneak::ads
