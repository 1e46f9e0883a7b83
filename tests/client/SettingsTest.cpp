#include "client/Settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace sneak::client {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/sneak-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir / "sneakhouse" / "settings.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    fs::path dir, file;
};

TEST_F(SettingsFile, MissingGivesDefaultsAndWrittenReadsBack) {
    SettingsLoad none = LoadSettings(file);
    EXPECT_TRUE(none.problem.empty());
    EXPECT_FLOAT_EQ(none.settings.fieldOfView, 60);

    Settings s;
    s.controls.mouseSensitivity = 0.42f;
    s.controls.invertY = true;
    s.controls.bindings[size_t(ControlAction::Door)] = Key::T;
    s.fieldOfView = 90;
    s.musicVolume = 0.25f;
    s.captions = false;
    s.frameCap = 144;
    std::string error;
    ASSERT_TRUE(SaveSettings(file, s, error)) << error;
    SettingsLoad back = LoadSettings(file);
    EXPECT_TRUE(back.problem.empty()) << back.problem;
    EXPECT_FLOAT_EQ(back.settings.controls.mouseSensitivity, 0.42f);
    EXPECT_TRUE(back.settings.controls.invertY);
    EXPECT_EQ(back.settings.controls.bindings[size_t(ControlAction::Door)], Key::T);
    EXPECT_FLOAT_EQ(back.settings.fieldOfView, 90);
    EXPECT_FLOAT_EQ(back.settings.musicVolume, 0.25f);
    EXPECT_FALSE(back.settings.captions);
    EXPECT_EQ(back.settings.frameCap, 144);
}

TEST_F(SettingsFile, PartialFileKeepsDefaultsForTheRest) {
    Write(R"({ "invertY": true })");
    SettingsLoad r = LoadSettings(file);
    EXPECT_TRUE(r.problem.empty());
    EXPECT_TRUE(r.settings.controls.invertY);
    EXPECT_FLOAT_EQ(r.settings.masterVolume, 1);
}

TEST_F(SettingsFile, MalformedIsReportedKeptAsideAndDefaultsUsed) {
    struct Case {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"{ not json", "not JSON"},
        {R"([1, 2])", "no JSON object"},
        {R"({ "fieldOfView": "wide" })", "\"fieldOfView\""},
        {R"({ "masterVolume": 7 })", "\"masterVolume\""},
        {R"({ "vsync": 1 })", "\"vsync\""},
        {R"({ "bindings": { "door": "nokey" } })", "door"},
        {R"({ "bindings": { "dance": "e" } })", "dance"},
    };
    for (const Case& c : cases) {
        fs::remove_all(file.parent_path());
        Write(c.text);
        SettingsLoad r = LoadSettings(file);
        EXPECT_NE(r.problem.find(c.mentions), std::string::npos) << c.text << " -> " << r.problem;
        EXPECT_NE(r.problem.find(file.string()), std::string::npos) << r.problem;
        EXPECT_FLOAT_EQ(r.settings.fieldOfView, 60) << c.text;
        EXPECT_FALSE(fs::exists(file)) << c.text;
        ASSERT_TRUE(fs::exists(r.keptAside)) << c.text;
        std::ifstream kept(r.keptAside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text);
    }
    // A second bad copy does not overwrite the first one kept aside.
    Write("{ bad again");
    SettingsLoad again = LoadSettings(file);
    EXPECT_NE(again.keptAside, file.string() + ".bad");
    EXPECT_TRUE(fs::exists(file.string() + ".bad"));
}

TEST(SettingsPath, FollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/sneak-xdg-test", 1);
    EXPECT_EQ(DefaultSettingsPath(), fs::path("/tmp/sneak-xdg-test/sneakhouse/settings.json"));
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace sneak::client
