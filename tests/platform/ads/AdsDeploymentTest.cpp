/*
 * Checks how AdsSystem reads its deployment file, once from the source assets and then from broken
 * texts written to a temporary directory. Load writes a text, has the system read it and returns
 * the errors, whose paths the tests compare.
 */
#include "platform/ads/AdsNetworks.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace sneak::ads {
namespace {

namespace fs = std::filesystem;

class AdsDeploymentTest : public testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test runs that overlap in time out of each other's directory.
        dir_ = fs::temp_directory_path() / ("sneak_ads_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    DataErrors Load(const std::string& text) {
        // The unnamed stream is closed at the end of this statement, so the text is on file before
        // the system reads it. Opening it also empties the file left by the case before.
        std::ofstream(dir_ / Deployment::kFile) << text;
        DataErrors errors;
        system_.LoadDeployment(dir_, errors);
        return errors;
    }
    fs::path dir_;
    AdsSystem system_;
};

TEST_F(AdsDeploymentTest, ReadsTheShippedForm) {
    DataErrors errors;
    // The message is built only when the load fails, so errors[0] is not touched on success.
    ASSERT_TRUE(system_.LoadDeployment(SNEAK_SOURCE_ASSETS, errors)) << errors[0].Message();
    const Deployment& d = system_.GetDeployment();
    EXPECT_TRUE(MobileAds::ValidUnitId(d.interstitialUnit));
    EXPECT_TRUE(MobileAds::ValidUnitId(d.rewardedUnit));
    EXPECT_FALSE(d.fallbackAppId.empty());
    EXPECT_EQ(d.fallbackUnits.at("Interstitial_Android"), AdKind::Interstitial);
    EXPECT_EQ(d.fallbackUnits.at("Rewarded_Android"), AdKind::Rewarded);
}

// Each fault names where it is; nothing of a broken file is taken.
TEST_F(AdsDeploymentTest, FaultsNameTheirPlace) {
    const std::pair<const char*, const char*> cases[] = {
        {"[1]", "/"},
        {R"({"fallback": {"appId": "1", "units": {}}})", "/primary"},
        {R"({"primary": {"interstitial": "pub-1/2", "rewarded": "pub-0000000000000000/1000000002"},
            "fallback": {"appId": "1", "units": {}}})",
         "/primary/interstitial"},
        {R"({"primary": {"interstitial": "pub-0000000000000000/1000000001",
                         "rewarded": "pub-0000000000000000/1000000002"},
            "fallback": {"appId": "", "units": {"X": "banner"}}})",
         "/fallback/appId"},
        {R"({"primary": {"interstitial": "pub-0000000000000000/1000000001",
                         "rewarded": "pub-0000000000000000/1000000002"},
            "fallback": {"appId": "7", "units": {"X": "banner"}}})",
         "/fallback/units/X"},
        {"{ not json", ""},
    };
    // All cases run on the same system_, so a value taken from one broken file would show up in
    // the later checks as well.
    for (auto [text, path] : cases) {
        DataErrors errors = Load(text);
        ASSERT_FALSE(errors.empty()) << text;
        // An empty path and "/" both mean the whole document here, so either form is accepted for
        // it.
        EXPECT_EQ(errors[0].path.empty() ? "/" : errors[0].path, std::string(*path ? path : "/"))
            << errors[0].Message();
        // The cases with a fault under "fallback" have a well-formed "primary", and even that part
        // must not be taken over.
        EXPECT_TRUE(system_.GetDeployment().interstitialUnit.empty()) << text;
    }
}

} // namespace
} // namespace sneak::ads
