// The simulated networks alone, without an engine: this file is also built on its own
// under ThreadSanitizer.
#include "platform/ads/AdsNetworks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace sneak::ads {
namespace {

class AdsNetworksTest : public testing::Test {
protected:
    AdsNetworksTest() {
        system.Fallback().DeclareUnit("Inter", AdKind::Interstitial);
        system.Fallback().DeclareUnit("Video", AdKind::Rewarded);
    }
    void InitFallback() {
        bool done = false;
        system.Fallback().Initialize("1000001", true, {[&] { done = true; }, {}});
        system.Pump();
        ASSERT_TRUE(done);
    }
    // A loaded primary rewarded ad that writes its events into `events`.
    std::shared_ptr<RewardedAd> LoadedRewarded(std::string& events) {
        auto ad = system.Primary().CreateRewarded("pub-0000000000000000/1000000002");
        ad->onUserEarnedReward = [&](const Reward&) { events += "reward "; };
        ad->onClosed = [&] { events += "closed "; };
        ad->onFailedToShow = [&] { events += "failed "; };
        ad->Load({});
        system.Pump();
        return ad;
    }
    AdsSystem system;
};

// Answers come on the thread that pumps, never inside the request, and only once
// their load delay has passed on the frame clock.
TEST_F(AdsNetworksTest, AnswersWaitForThePumpAndTheDelay) {
    system.GetSettings().loadDelay = 0.5;
    auto ad = system.Primary().CreateInterstitial("pub-0000000000000000/1000000001");
    std::thread::id answeredOn;
    ad->onFailedToLoad = [&] { answeredOn = std::this_thread::get_id(); };
    ad->Load({});
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_EQ(system.Pending(), 1u);
    system.Pump(0.49);
    EXPECT_FALSE(ad->IsLoaded());
    system.Pump(0.5);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(system.Pending(), 0u);

    // A unit identifier not in the network's form never fills.
    auto bad = system.Primary().CreateInterstitial("Interstitial_Android");
    bad->onFailedToLoad = [&] { answeredOn = std::this_thread::get_id(); };
    bad->Load({});
    system.Pump(1.0);
    EXPECT_FALSE(bad->IsLoaded());
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
}

// Which network fills which kind, for each setting.
TEST_F(AdsNetworksTest, FillDecidesWhoLoads) {
    InitFallback();
    struct Case {
        Fill fill;
        bool primary, fallback;
    };
    for (Case c : {Case{Fill::Primary, true, true}, Case{Fill::Fallback, false, true},
                   Case{Fill::None, false, false}}) {
        SCOPED_TRACE(kFillNames[size_t(c.fill)]);
        system.GetSettings().rewarded = c.fill;
        auto ad = system.Primary().CreateRewarded("pub-0000000000000000/1000000002");
        ad->Load({});
        std::string failed;
        system.Fallback().Load("Video",
                               {{}, [&](const std::string&, LoadError e, const std::string&) {
                                    failed = std::string(Name(e));
                                }});
        system.Pump();
        EXPECT_EQ(ad->IsLoaded(), c.primary);
        EXPECT_EQ(system.Fallback().IsReady("Video"), c.fallback);
        EXPECT_EQ(failed, c.fallback ? "" : "NO_FILL");
        system.Fallback().SetReady(AdKind::Rewarded, false);
    }
}

// The viewer's outcome, as each network reports it.
TEST_F(AdsNetworksTest, OutcomesOfAView) {
    InitFallback();
    struct Case {
        Outcome outcome;
        const char* primary;  // events of the primary rewarded ad, in order
        const char* fallback; // what the second network reports
    };
    const Case cases[] = {
        {Outcome::Completed, "reward closed ", "start COMPLETED"},
        {Outcome::Skipped, "closed ", "start SKIPPED"},
        {Outcome::Closed, "closed ", "start UNKNOWN"},
        {Outcome::Failed, "failed ", "VIDEO_PLAYER_ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kOutcomeNames[size_t(c.outcome)]);
        system.GetSettings().outcome = c.outcome;
        std::string events;
        auto ad = LoadedRewarded(events);
        ad->Show();
        EXPECT_FALSE(ad->IsLoaded());
        EXPECT_EQ(events, "");
        system.Pump();
        EXPECT_EQ(events, c.primary);

        std::string reported;
        system.Fallback().Load("Video", {});
        system.Pump();
        ShowListener l;
        l.onStart = [&](const std::string&) { reported += "start "; };
        l.onComplete = [&](const std::string&, ShowState s) { reported += Name(s); };
        l.onFailure = [&](const std::string&, ShowError e, const std::string&) {
            reported += Name(e);
        };
        system.Fallback().Show("Video", l);
        EXPECT_FALSE(system.Fallback().IsReady("Video"));
        system.Pump();
        EXPECT_EQ(reported, c.fallback);
    }
}

// The second network refuses what it cannot do, each with its own error.
TEST_F(AdsNetworksTest, FallbackRefusals) {
    std::vector<std::string> errors;
    auto onLoadFail = [&](const std::string& unit, LoadError e, const std::string&) {
        errors.push_back(unit + " " + std::string(Name(e)));
    };
    ShowListener show;
    show.onFailure = [&](const std::string& unit, ShowError e, const std::string&) {
        errors.push_back(unit + " " + std::string(Name(e)));
    };
    system.Fallback().Load("Video", {{}, onLoadFail});
    system.Fallback().Show("Inter", show);
    std::string initError, initMessage;
    system.Fallback().Initialize("not an id!\x1b[2J", true,
                                 {{}, [&](InitError e, const std::string& message) {
                                      initError = Name(e);
                                      initMessage = message;
                                  }});
    system.Pump();
    EXPECT_EQ(initError, "INVALID_ARGUMENT");
    EXPECT_NE(initMessage.find("\"not an id!\\x1b[2J\""), std::string::npos)
        << "quoted escaped, never raw: " << initMessage;
    InitFallback();
    system.Fallback().Load("Nope", {{}, onLoadFail});
    system.Fallback().Show("Inter", show); // asked for nothing yet
    system.Pump();
    EXPECT_EQ(errors, (std::vector<std::string>{"Video INITIALIZE_FAILED", "Inter NOT_INITIALIZED",
                                                "Nope INVALID_ARGUMENT", "Inter NOT_READY"}));
}

// An ad dropped before its answer hears nothing; the answer is not an error.
TEST_F(AdsNetworksTest, DroppedAdHearsNothing) {
    bool heard = false;
    {
        auto ad = system.Primary().CreateInterstitial("bad");
        ad->onFailedToLoad = [&] { heard = true; };
        ad->Load({});
    }
    system.Pump();
    EXPECT_FALSE(heard);
}

// Many requests over many frames: every answer arrives once, in posting order per
// frame, and the worker and the frame thread never share unguarded state.
TEST_F(AdsNetworksTest, ManyRequestsAcrossFrames) {
    InitFallback();
    system.GetSettings().loadDelay = 0.05;
    int loaded = 0, shown = 0;
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    double now = 0;
    for (int frame = 0; frame < 200; ++frame) {
        auto ad = system.Primary().CreateInterstitial("pub-0000000000000000/1000000001");
        ad->onClosed = [&] { ++shown; };
        ad->Load({});
        ads.push_back(ad);
        system.Fallback().Load("Inter", {[&](const std::string&) { ++loaded; }, {}});
        for (auto& a : ads)
            if (a->IsLoaded()) a->Show();
        now += 1.0 / 60.0;
        system.Pump(now);
    }
    system.Pump(now + 1);
    EXPECT_EQ(loaded, 200);
    EXPECT_GE(shown, 190);
    EXPECT_EQ(system.Pending(), 0u);
}

TEST(AdsSettingsTest, ParsesTheCommandLineForm) {
    Settings s;
    std::string error;
    ASSERT_TRUE(
        ParseSettings("interstitial=fallback,rewarded=none,delay=0.25,outcome=skipped", s, error))
        << error;
    EXPECT_EQ(s.interstitial, Fill::Fallback);
    EXPECT_EQ(s.rewarded, Fill::None);
    EXPECT_DOUBLE_EQ(s.loadDelay, 0.25);
    EXPECT_EQ(s.outcome, Outcome::Skipped);
    const std::pair<const char*, const char*> bad[] = {
        {"delay=-1", "bad value \"-1\" for delay"},
        {"delay=abc", "bad value \"abc\" for delay"},
        {"outcome=maybe", "bad value \"maybe\" for outcome"},
        {"colour=red", "unknown key \"colour\""},
        {"interstitial", "\"interstitial\" is not KEY=VALUE"},
    };
    for (auto [text, reason] : bad) {
        Settings t;
        EXPECT_FALSE(ParseSettings(text, t, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_EQ(t.outcome, Outcome::Completed) << "a bad line changes nothing";
    }
}

} // namespace
} // namespace sneak::ads

namespace sneak::ads {
namespace {

// A viewer (the desktop's overlay) decides how an ad ends; nothing is answered before
// it says so, and an ad that was not ready never reaches it.
TEST_F(AdsNetworksTest, ViewerDecidesTheOutcome) {
    struct Viewer : AdViewer {
        std::vector<std::pair<AdKind, std::function<void(Outcome)>>> shown;
        void Present(AdKind kind, std::function<void(Outcome)> done) override {
            shown.emplace_back(kind, std::move(done));
        }
    };
    auto owned = std::make_unique<Viewer>();
    Viewer& viewer = *owned;
    system.SetViewer(std::move(owned));
    system.GetSettings().outcome = Outcome::Completed;
    std::string events;
    auto ad = LoadedRewarded(events);
    ad->Show();
    ad->Show(); // nothing loaded any more: fails without the viewer
    system.Pump();
    EXPECT_EQ(events, "failed ");
    ASSERT_EQ(viewer.shown.size(), 1u);
    EXPECT_EQ(viewer.shown[0].first, AdKind::Rewarded);
    viewer.shown[0].second(Outcome::Skipped);
    EXPECT_EQ(events, "failed ");
    system.Pump();
    EXPECT_EQ(events, "failed closed ");
}

} // namespace
} // namespace sneak::ads
