/*
 * Checks how settings are loaded from and saved to a JSON file, where that file lives, and how
 * clashing key bindings are named. Most tests put a file into a temporary folder, load it, and
 * look at both the settings and the reported problem. Loading always yields usable settings: a bad
 * field falls back to its default, and a bad file is moved aside for the player to recover. Saving
 * must go through links and refuse a directory.
 */
#include "client/Settings.hpp"
#include "client/SettingsWindow.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace sneak::client {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char tmpl[] = "/tmp/sneak-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        file = dir / "sneakhouse" / "settings.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    // Creates the folder on demand, because SetUp leaves it out and some tests delete it between
    // cases. Existing text is replaced.
    void Write(const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // `file` sits one folder deeper than `dir`, and neither it nor that folder exists at the start
    // of a test.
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
    // Nothing has created the `sneakhouse` folder yet, so a first save has to work without it.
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
    // A field left out of the file is no problem; it simply keeps its default.
    EXPECT_FLOAT_EQ(r.settings.masterVolume, 1);
}

TEST_F(SettingsFile, MalformedIsReportedKeptAsideAndDefaultsUsed) {
    struct Case {
        const char* text;
        const char* mentions;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {R"([1, 2])", "no JSON object"},
        {R"({ "fieldOfView": "wide" })", "\"fieldOfView\""},
        {R"({ "masterVolume": 7 })", "\"masterVolume\""},
        {R"({ "vsync": 1 })", "\"vsync\""},
        {R"({ "bindings": { "door": "nokey" } })", "door"},
        {R"({ "bindings": { "dance": "e" } })", "dance"},
    };
    for (const Case& c : cases) {
        // Also removes the copy kept aside by the previous case, so each case starts with that
        // name free.
        fs::remove_all(file.parent_path());
        Write(c.text);
        SettingsLoad r = LoadSettings(file);
        EXPECT_NE(r.problem.find(c.mentions), std::string::npos) << c.text << " -> " << r.problem;
        EXPECT_NE(r.problem.find(file.string()), std::string::npos) << r.problem;
        EXPECT_FLOAT_EQ(r.settings.fieldOfView, 60) << c.text;
        EXPECT_FALSE(fs::exists(file)) << c.text;
        // Checked before reading, since the text must survive byte for byte for the player to
        // repair it.
        ASSERT_TRUE(fs::exists(r.keptAside)) << c.text;
        std::ifstream kept(r.keptAside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text);
    }
    // A second bad copy does not overwrite the first one kept aside.
    Write("{ bad again");
    // The last case's copy still holds the `.bad` name, so this one has to be given another.
    SettingsLoad again = LoadSettings(file);
    EXPECT_NE(again.keptAside, file.string() + ".bad");
    EXPECT_TRUE(fs::exists(file.string() + ".bad"));
}

// Files that once stopped the game or garbled its message: each is reported in one short,
// escaped line naming the file and is moved aside.
TEST_F(SettingsFile, HostileFilesGiveAShortEscapedMessageAndAreMovedAside) {
    struct Case {
        // A std::string, since some of these texts are put together at run time and run to
        // megabytes.
        std::string text;
        const char* mentions;
    } cases[] = {
        {std::string(50000, '[') + std::string(50000, ']'), "more than"},
        {R"({ "fieldOfView": [)" + std::string(20000, '[') + std::string(20001, ']') + "}",
         "nested deeper than"},
        {R"({ "fieldOfView": ")" + std::string(5 << 20, 'w') + "\" }", "more than"},
        {R"({ "fieldOfView": ")" + std::string(2000, 'w') + "\" }", "\"fieldOfView\""},
        {R"({ "fieldOfView": "\u001b[31mred\u001b[0m\n[info] forged" })", "\"fieldOfView\""},
        {"{ \"bindings\": { \"\xe2\x80\xae\\u001b\\ny\": \"e\" } }", "\"bindings\""},
    };
    for (const Case& c : cases) {
        fs::remove_all(file.parent_path());
        Write(c.text);
        SettingsLoad r = LoadSettings(file);
        // Failure messages quote only the first 40 characters, as one of the texts is over 5 MiB.
        const std::string head = c.text.substr(0, 40);
        EXPECT_NE(r.problem.find(c.mentions), std::string::npos) << head << " -> " << r.problem;
        EXPECT_NE(r.problem.find(file.string()), std::string::npos) << r.problem;
        // One value is 2000 characters long, so a message that quoted it in full would break this
        // limit.
        EXPECT_LT(r.problem.size(), 600u) << head;
        // The cast matters: where char is signed, bytes from 0x80 up are negative and would fail
        // the comparison.
        for (char ch : r.problem)
            EXPECT_TRUE((unsigned char)ch >= 0x20 && ch != 0x7f) << head << " -> " << r.problem;
        // These three bytes are all above 0x20 and pass the loop above, so they are looked for
        // separately.
        EXPECT_EQ(r.problem.find("\xe2\x80\xae"), std::string::npos) << r.problem;
        EXPECT_FALSE(fs::exists(file)) << head;
        EXPECT_TRUE(fs::exists(r.keptAside)) << head;
    }
}

TEST_F(SettingsFile, OneBadFieldKeepsEveryOtherField) {
    Write(R"({ "fieldOfView": "wide", "invertY": true, "musicVolume": 0.25,
               "bindings": { "door": "nokey", "jump": "t" }, "simulatedAds": true })");
    // Two fields are bad, one of them inside `bindings`; both must be named in the same message
    // while their neighbours still load.
    SettingsLoad r = LoadSettings(file);
    EXPECT_NE(r.problem.find("\"fieldOfView\""), std::string::npos) << r.problem;
    EXPECT_NE(r.problem.find("\"door\""), std::string::npos) << r.problem;
    EXPECT_NE(r.problem.find("other settings were used"), std::string::npos) << r.problem;
    EXPECT_FLOAT_EQ(r.settings.fieldOfView, 60);
    EXPECT_TRUE(r.settings.controls.invertY);
    EXPECT_FLOAT_EQ(r.settings.musicVolume, 0.25f);
    EXPECT_TRUE(r.settings.simulatedAds);
}

TEST_F(SettingsFile, StatedBoundsAreInclusive) {
    Write(R"({ "mouseSensitivity": 0.001, "stickSensitivity": 1000, "fieldOfView": 40,
               "uiScale": 3, "frameCap": 1000, "masterVolume": 0 })");
    // Each number lies on the edge of its range, so a strict comparison would report a problem.
    // Stick sensitivity, field of view and master volume are covered only by the empty `problem`.
    SettingsLoad r = LoadSettings(file);
    EXPECT_TRUE(r.problem.empty()) << r.problem;
    EXPECT_FLOAT_EQ(r.settings.controls.mouseSensitivity, 0.001f);
    EXPECT_FLOAT_EQ(r.settings.uiScale, 3);
    EXPECT_EQ(r.settings.frameCap, 1000);
    EXPECT_FALSE(r.settings.simulatedAds); // off unless asked for
}

TEST_F(SettingsFile, SymlinkIsWrittenThroughToItsTarget) {
    fs::path real = dir / "dotfiles" / "sneak.json";
    fs::create_directories(real.parent_path());
    std::ofstream(real) << R"({ "fieldOfView": 80 })";
    fs::create_directories(file.parent_path());
    // The link's target lies outside the settings folder. A save that renamed a new file over the
    // link would leave a plain file here and the old 80 in the target.
    fs::create_symlink(real, file);
    SettingsLoad r = LoadSettings(file);
    EXPECT_FLOAT_EQ(r.settings.fieldOfView, 80);
    r.settings.fieldOfView = 95;
    std::string error;
    ASSERT_TRUE(SaveSettings(file, r.settings, error)) << error;
    EXPECT_TRUE(fs::is_symlink(file));
    // Loaded from the target's own path, so the value cannot come from a file that took the link's
    // place.
    EXPECT_FLOAT_EQ(LoadSettings(real).settings.fieldOfView, 95);
}

TEST_F(SettingsFile, DirectoryAtThePathIsReportedNotRenamed) {
    fs::create_directories(file);
    SettingsLoad r = LoadSettings(file);
    EXPECT_NE(r.problem.find("is a directory"), std::string::npos) << r.problem;
    // Unlike a malformed file, a directory is left where it is: `unusable` is set, `keptAside`
    // stays empty, and a later save is refused with the same reason.
    EXPECT_TRUE(r.unusable);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(r.keptAside.empty());
    std::string error;
    EXPECT_FALSE(SaveSettings(file, r.settings, error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(file));
}

TEST(SettingsPath, FollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. The variable belongs to
    // the whole process, so it is restored afterwards, and a variable that was unset is unset
    // again rather than left empty.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/sneak-xdg-test", 1);
    EXPECT_EQ(DefaultSettingsPath(), fs::path("/tmp/sneak-xdg-test/sneakhouse/settings.json"));
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsWindow, AKeyBoundTwiceIsNamedExceptPauseSharingWithBack) {
    ControlSettings c;
    EXPECT_EQ(SettingsWindow::Clash(c), ""); // the defaults: Esc both pauses and goes back
    c.bindings[size_t(ControlAction::MoveLeft)] = Key::E;
    // E is already the default key for "pick-up", which is named first although "move-left" is the
    // binding that changed.
    EXPECT_EQ(SettingsWindow::Clash(c), "\"pick-up\" and \"move-left\" share the key \"e\"");
    // Every binding, movement included, is kept by the file.
    char tmpl[] = "/tmp/sneak-bind-XXXXXX";
    // This test does not use the fixture, so it makes and removes its own folder.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path file = fs::path(tmpl) / "settings.json";
    Settings s;
    s.controls.bindings[size_t(ControlAction::MoveForward)] = Key::I;
    std::string error;
    ASSERT_TRUE(SaveSettings(file, s, error)) << error;
    EXPECT_EQ(LoadSettings(file).settings.controls.bindings[size_t(ControlAction::MoveForward)],
              Key::I);
    fs::remove_all(tmpl);
}

} // namespace
} // namespace sneak::client
