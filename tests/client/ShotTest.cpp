#include "client/Png.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace sneak::client {
namespace {

namespace fs = std::filesystem;

bool HaveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

struct Pixel {
    int r, g, b;
    int Luma() const { return (r * 3 + g * 6 + b) / 10; }
};

Pixel At(const Picture& p, int x, int y) { // y from the top
    const uint8_t* q = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    return {q[0], q[1], q[2]};
}

// Runs `sneakhouse shot SCENE OUT ARGS` under Xvfb in a fresh folder and reads the picture.
::testing::AssertionResult Shoot(const std::string& scene, const std::string& args, Picture& p,
                                 const std::string& env = "") {
    char tmpl[] = "/tmp/sneak-shot-XXXXXX";
    if (!mkdtemp(tmpl)) return ::testing::AssertionFailure() << "no temporary folder";
    fs::path dir = tmpl;
    fs::path out = dir / "shot.png";
    // Tests run side by side: each starts its display search at its own number, so two
    // servers do not race for the same one.
    std::string cmd = env + "xvfb-run -n " + std::to_string(100 + getpid() % 30000) +
                      " -a -s '-screen 0 1280x720x24' '" + SNEAKHOUSE_BIN + "' --quiet shot '" +
                      scene + "' '" + out.string() + "' " + args + " >'" + (dir / "log").string() +
                      "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    bool ok = rc == 0 && DecodePng(bytes, p, error);
    std::ifstream logFile(dir / "log");
    std::string log{std::istreambuf_iterator<char>(logFile), {}};
    fs::remove_all(dir);
    if (!ok)
        return ::testing::AssertionFailure()
               << cmd << " -> " << rc << " " << error << "\nits output:\n"
               << log;
    return ::testing::AssertionSuccess();
}

TEST(Shot, FixtureRoomShowsItsPanelButtonsAndShadedWalls) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    Picture p;
    ASSERT_TRUE(Shoot(std::string(SNEAK_TEST_FIXTURES) + "/client_room.scene.json",
                      "--size 640x360 --frames 2", p));
    ASSERT_EQ(p.width, 640);
    ASSERT_EQ(p.height, 360);

    Pixel panel = At(p, 30, 60);
    EXPECT_GT(panel.b, panel.r + 30) << "dark blue panel";
    EXPECT_LT(panel.r, 60);
    Pixel ok = At(p, 60, 84);
    EXPECT_GT(ok.b, 150) << "live button in blue";
    EXPECT_LT(ok.r, 100);
    Pixel locked = At(p, 165, 84);
    EXPECT_LT(std::abs(locked.r - locked.g), 25) << "disabled button in grey";
    EXPECT_LT(std::abs(locked.b - locked.g), 35);
    // The two side walls have one colour; the light tells them apart.
    Pixel left = At(p, 8, 200), right = At(p, 632, 200);
    EXPECT_GT(std::abs(left.Luma() - right.Luma()), 12) << left.Luma() << " vs " << right.Luma();
    // The corner under a half-transparent black image is darker than any floor tile.
    EXPECT_LT(At(p, 20, 355).Luma(), 120);
    EXPECT_GT(At(p, 20, 262).Luma(), 135);
}

// Runs `sneakhouse shot ARGS` without a display, for the faults found before any picture:
// its exit code and what it printed.
std::pair<int, std::string> ShotOutput(const fs::path& dir, const std::string& args) {
    std::string cmd = std::string("'") + SNEAKHOUSE_BIN + "' --quiet shot " + args + " >'" +
                      (dir / "log").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream log(dir / "log");
    return {rc, std::string(std::istreambuf_iterator<char>(log), {})};
}

TEST(Shot, MainMenuShowsItsPanelAndButtonsOverTheHouse) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    Picture p;
    ASSERT_TRUE(Shoot("MainMenu", "--frames 10", p));
    ASSERT_EQ(p.width, 1280);
    // The house stands under a dusk sky behind a thin veil: the sky is dim blue, the
    // lawn green and both lit windows warm.
    Pixel sky = At(p, 100, 100), lawn = At(p, 200, 650);
    EXPECT_LT(sky.Luma(), 110);
    EXPECT_GT(sky.b, sky.r + 30);
    EXPECT_GT(lawn.g, lawn.r + 10);
    EXPECT_GT(lawn.g, lawn.b + 10);
    for (int x : {415, 820}) {
        Pixel window = At(p, x, 380);
        EXPECT_GT(window.r, window.b + 40) << x;
        EXPECT_GT(window.Luma(), sky.Luma()) << x;
    }
    // Play and Exit are blue buttons over it.
    for (int y : {200, 580}) {
        Pixel button = At(p, 600, y);
        EXPECT_GT(button.b, 150) << y;
        EXPECT_GT(button.b, button.r + 80) << y;
    }
    // The heading's white letters stand out on the panel.
    int bright = 0;
    for (int x = 500; x < 780; ++x)
        bright += At(p, x, 110).Luma() > 200;
    EXPECT_GT(bright, 10);
}

TEST(Shot, FirstPrankLevelShowsItsObjectiveDialogOverTheHouse) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    Picture p;
    ASSERT_TRUE(Shoot("GamePlay", "--frames 60", p)); // a fresh store: level 0
    // The objective's dark panel in the middle, its OK button blue, its words white.
    Pixel panel = At(p, 400, 400);
    EXPECT_LT(panel.Luma(), 50);
    Pixel ok = At(p, 580, 480);
    EXPECT_GT(ok.b, 150);
    EXPECT_GT(ok.b, ok.r + 80);
    int bright = 0;
    for (int x = 460; x < 820; ++x)
        bright += At(p, x, 330).Luma() > 200;
    EXPECT_GT(bright, 10);
    // Around it the house: walls and floor lit, not a black screen.
    EXPECT_GT(At(p, 100, 400).Luma(), 60);
}

TEST(Shot, MissionSceneShowsItsObjectiveOverTheHouseOnceTheFadeIsDone) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    Picture p;
    ASSERT_TRUE(Shoot("GamePlay_Copy", "--frames 400", p));
    // The objective's dark panel across the lower middle, with its blue OK button.
    Pixel panel = At(p, 300, 420);
    EXPECT_LT(panel.Luma(), 60);
    EXPECT_GT(panel.b, panel.r);
    int blue = 0;
    for (int x = 440; x < 840; x += 4)
        blue += At(p, x, 550).b > 150 && At(p, x, 550).r < 100;
    EXPECT_GT(blue, 10);
    // Above it the house is lit: not the black of the fader.
    EXPECT_GT(At(p, 100, 300).Luma(), 80);
}

// Bright pixels in a box of the picture: an icon's white strokes.
int BrightIn(const Picture& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += At(p, x, y).Luma() > 200;
    return n;
}

TEST(Shot, LockedEntriesShowAPadlockAndHUDPicturesTheirMeaning) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    Picture p;
    ASSERT_TRUE(Shoot("LevelSelection", "--size 960x540", p)); // a fresh store: mission 1 open
    // The top middle of each entry: a white padlock on the locked ones, bare blue on the open one.
    EXPECT_LT(BrightIn(p, 200, 205, 220, 225), 10) << "mission 1 is open";
    for (int cx : {345, 480, 615, 750})
        EXPECT_GT(BrightIn(p, cx - 10, 205, cx + 10, 225), 60) << "padlock at " << cx;

    ASSERT_TRUE(Shoot("Zombie", "--size 960x540 --frames 60", p));
    EXPECT_GT(BrightIn(p, 380, 9, 415, 44), 40) << "clock face beside the timer";
    // The thumb stick is a touch control: the desktop shows it only after a touch.
    EXPECT_LT(BrightIn(p, 40, 355, 185, 500), 20) << "no thumb stick before a touch";
}

TEST(Shot, SwitchedOffButtonsKeepAHatchedFaceAndTheSpeakerShowsItsState) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    Picture p;
    ASSERT_TRUE(Shoot(std::string(SNEAK_TEST_FIXTURES) + "/client_icons.scene.json",
                      "--size 1280x720 --frames 2", p));
    // A button whose component is off still shows a grey face under its padlock.
    Pixel locked = At(p, 60, 650);
    EXPECT_LT(locked.Luma(), 135) << "a face, not the sky behind";
    EXPECT_LT(std::abs(locked.r - locked.b), 30) << "in grey";
    EXPECT_GT(BrightIn(p, 110, 575, 130, 595), 60) << "padlock";
    EXPECT_LT(BrightIn(p, 310, 575, 330, 595), 10) << "the open button has none";
    EXPECT_GT(At(p, 260, 650).b, 150);
    // Sound on: white waves beside the cone; off: a red cross there instead.
    auto red = [&](int x0, int x1) {
        int n = 0;
        for (int y = 595; y < 645; ++y)
            for (int x = x0; x < x1; ++x)
                n += At(p, x, y).r > 200 && At(p, x, y).g < 130;
        return n;
    };
    EXPECT_GT(BrightIn(p, 512, 595, 545, 645), 50);
    EXPECT_LT(red(512, 545), 5);
    EXPECT_LT(BrightIn(p, 672, 595, 705, 645), 10);
    EXPECT_GT(red(672, 705), 50);
}

// Mean brightness of a box of the picture.
double MeanLuma(const Picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += At(p, x, y).Luma();
    return sum / double((x1 - x0) * (y1 - y0));
}

// The render fixture with `from` replaced by `to`, written to a temporary folder.
std::string FixtureVariant(const std::string& from, const std::string& to, fs::path& dir) {
    char tmpl[] = "/tmp/sneak-look-XXXXXX";
    if (!mkdtemp(tmpl)) return "";
    dir = tmpl;
    std::ifstream in(std::string(SNEAK_TEST_FIXTURES) + "/render_look.scene.json");
    std::string text{std::istreambuf_iterator<char>(in), {}};
    size_t at = text.find(from);
    if (at == std::string::npos) return "";
    text.replace(at, from.size(), to);
    fs::path file = dir / "look.scene.json";
    std::ofstream(file) << text;
    return file.string();
}

TEST(Shot, TheTableShadowsTheFloorBesideItAndTheTiledFloorVaries) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    Picture lit, unshadowed;
    ASSERT_TRUE(Shoot(std::string(SNEAK_TEST_FIXTURES) + "/render_look.scene.json",
                      "--size 640x360 --frames 2", lit));
    fs::path dir;
    std::string variant = FixtureVariant("\"castShadows\": true", "\"castShadows\": false", dir);
    ASSERT_FALSE(variant.empty());
    ASSERT_TRUE(Shoot(variant, "--size 640x360 --frames 2", unshadowed));
    fs::remove_all(dir);
    // The plain patch beside the table lies in its shadow only when the table casts one;
    // further off the patch is the same in both.
    double shade = MeanLuma(lit, 335, 132, 395, 152),
           bare = MeanLuma(unshadowed, 335, 132, 395, 152);
    EXPECT_LT(shade, bare - 25) << shade << " vs " << bare;
    EXPECT_NEAR(MeanLuma(lit, 450, 150, 530, 180), MeanLuma(unshadowed, 450, 150, 530, 180), 4);
    // The tiled floor goes light and dark across the picture; the untextured patch does not.
    int lo = 255, hi = 0;
    for (int x = 0; x < 640; ++x) {
        lo = std::min(lo, At(lit, x, 300).Luma());
        hi = std::max(hi, At(lit, x, 300).Luma());
    }
    EXPECT_GT(hi - lo, 60);
    int plainLo = 255, plainHi = 0;
    for (int x = 450; x < 530; ++x) {
        plainLo = std::min(plainLo, At(lit, x, 165).Luma());
        plainHi = std::max(plainHi, At(lit, x, 165).Luma());
    }
    EXPECT_LT(plainHi - plainLo, 12);
}

TEST(Shot, AModelTableStandsOnLegsWhereABoxWouldBeSolid) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    auto brownIn = [](const Picture& p, int y) {
        int n = 0;
        for (int x = 250; x < 390; ++x) {
            Pixel q = At(p, x, y);
            n += q.r > q.b + 25 && q.r > q.g + 10;
        }
        return n;
    };
    Picture model, box;
    ASSERT_TRUE(Shoot(std::string(SNEAK_TEST_FIXTURES) + "/render_look.scene.json",
                      "--size 640x360 --frames 2", model));
    fs::path dir;
    std::string variant = FixtureVariant("\"model\": \"table\"", "\"shape\": \"box\"", dir);
    ASSERT_FALSE(variant.empty());
    ASSERT_TRUE(Shoot(variant, "--size 640x360 --frames 2", box));
    fs::remove_all(dir);
    // Both show a top; under it the model shows two legs and the floor between them.
    EXPECT_GT(brownIn(model, 95), 80);
    EXPECT_GT(brownIn(box, 95), 80);
    EXPECT_GT(brownIn(model, 130), 3);
    EXPECT_LT(brownIn(model, 130), 40);
    EXPECT_GT(brownIn(box, 130), 80);
}

TEST(Shot, EverySceneOfTheListShowsMoreThanAFlatColourAtTheDefaultFrames) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    for (const char* scene :
         {"Splash", "MainMenu", "LevelSelection", "GamePlay", "GamePlay_Copy", "Zombie"}) {
        Picture p;
        // On this toolchain the sanitizer build's leak checker crashes in its own thread
        // while scanning the level list's dynamic thread-local storage (1 run in 3); the
        // picture is what this test is about, and the other shot tests keep the check.
        std::string env = std::string(scene) == "LevelSelection"
                              ? "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                              : "";
        ASSERT_TRUE(Shoot(scene, "", p, env)) << scene;
        // A picture of something: points away from its first pixel's colour, and some of
        // them lit (a fade left on is flat black). The splash's one word is ~90 points.
        Pixel first = At(p, 0, 0);
        int differ = 0, lit = 0, n = 0;
        for (int y = 0; y < p.height; y += 8)
            for (int x = 0; x < p.width; x += 8, ++n) {
                Pixel q = At(p, x, y);
                differ += std::abs(q.Luma() - first.Luma()) > 12;
                lit += q.Luma() > 40;
            }
        EXPECT_GT(differ, 40) << scene << " of " << n;
        EXPECT_GT(lit, 40) << scene << " of " << n;
    }
}

TEST(Shot, TheScenesSkySetsTheBackgroundAndTheAmbientLight) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    char tmpl[] = "/tmp/sneak-sky-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    fs::path dir = tmpl;
    // A white slab seen from above, its top lit by a red sky, over a blue background.
    std::ofstream(dir / "sky.scene.json") << R"({ "objects": [
      { "name": "Camera", "transform": { "position": [0, 3, 0], "rotation": [90, 0, 0] },
        "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
      { "name": "Night", "sky": { "background": [0.1, 0.2, 0.6], "sky": [1, 0, 0],
                                  "ground": [0, 0, 0] } },
      { "name": "Slab", "mesh": { "shape": "box", "size": [2, 0.2, 2], "color": [1, 1, 1] } }
    ] })";
    Picture p;
    bool shot = Shoot((dir / "sky.scene.json").string(), "--size 320x180 --frames 1", p);
    fs::remove_all(dir);
    ASSERT_TRUE(shot);
    Pixel corner = At(p, 2, 2), centre = At(p, 160, 90);
    EXPECT_NEAR(corner.r, 26, 3);
    EXPECT_NEAR(corner.g, 51, 3);
    EXPECT_NEAR(corner.b, 153, 3);
    EXPECT_GT(centre.r, centre.g + 40);
    EXPECT_GT(centre.r, centre.b + 40);
}

// A script runs between the settled scene and the picture; its first failing line stops
// the shot with the line named and writes no picture.
TEST(Shot, AScriptStagesThePictureAndItsFailingLineStopsIt) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    char tmpl[] = "/tmp/sneak-stage-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    fs::path dir = tmpl;
    std::ofstream(dir / "stage.scene.json") << R"({ "objects": [
      { "name": "Camera", "transform": { "position": [0, 3, 0], "rotation": [90, 0, 0] },
        "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
      { "name": "Night", "sky": { "background": [0.1, 0.2, 0.6] } },
      { "name": "Slab", "mesh": { "shape": "box", "size": [2, 0.2, 2], "color": [1, 1, 1] } }
    ] })";
    std::ofstream(dir / "away.scn") << "move @Slab 50 0 0\nframes 1\n";
    std::ofstream(dir / "bad.scn") << "frames 1\nexpect scene Elsewhere\n";
    const std::string scene = (dir / "stage.scene.json").string();
    Picture plain, staged;
    ASSERT_TRUE(Shoot(scene, "--size 320x180 --frames 1", plain));
    ASSERT_TRUE(Shoot(
        scene, "--size 320x180 --frames 1 --script '" + (dir / "away.scn").string() + "'", staged));
    EXPECT_GT(At(plain, 160, 90).Luma(), 120) << "the slab under the camera";
    Pixel gone = At(staged, 160, 90);
    EXPECT_NEAR(gone.b, 153, 3) << "moved away by the script: the background shows";

    auto [rc, log] = ShotOutput(dir, "'" + scene + "' '" + (dir / "x.png").string() +
                                         "' --script '" + (dir / "bad.scn").string() + "'");
    EXPECT_NE(rc, 0);
    EXPECT_NE(log.find("bad.scn:2:"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    fs::remove_all(dir);
}

TEST(Shot, BadSceneAndBadSizeAreRefusedWithTheirReason) {
    char tmpl[] = "/tmp/sneak-shot-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    auto run = [&](const std::string& args) { return ShotOutput(dir, args); };
    auto [rc1, log1] = run("NoSuchScene '" + (dir / "x.png").string() + "'");
    EXPECT_NE(rc1, 0);
    EXPECT_NE(log1.find("NoSuchScene"), std::string::npos) << log1;
    auto [rc2, log2] = run("MainMenu x.png --size 12x9000");
    EXPECT_NE(rc2, 0);
    EXPECT_NE(log2.find("12x9000"), std::string::npos) << log2;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    fs::remove_all(dir);
}

// The owner walking past: his hands move against his shirt from one frame to another.
TEST(Shot, TheOwnersArmsSwingAsHeWalks) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    struct Spot {
        double handX = 0, shirtX = 0;
    };
    auto measure = [](const Picture& p, Spot& s) {
        double hx = 0, sx = 0;
        int hands = 0, shirt = 0;
        for (int y = 100; y < 200; ++y) // from the shoulders to the hips
            for (int x = 0; x < p.width; ++x) {
                const Pixel c = At(p, x, y);
                if (c.r > 170 && c.g > 110 && c.b > 80 && c.r > c.b + 40 && c.g < c.r - 20) {
                    hx += x;
                    ++hands;
                } else if (c.b > c.r + 60 && c.b > 90) {
                    sx += x;
                    ++shirt;
                }
            }
        if (hands < 20 || shirt < 200) return false;
        s = {hx / hands, sx / shirt};
        return true;
    };
    const std::string scene = std::string(SNEAK_TEST_FIXTURES) + "/owner_walk.scene.json";
    Picture a, b;
    ASSERT_TRUE(Shoot(scene, "--size 640x360 --frames 20", a));
    ASSERT_TRUE(Shoot(scene, "--size 640x360 --frames 34", b));
    Spot sa, sb;
    ASSERT_TRUE(measure(a, sa)) << "the owner's hands and shirt are in the first picture";
    ASSERT_TRUE(measure(b, sb)) << "and in the second";
    EXPECT_GT(sb.shirtX, sa.shirtX + 20) << "he walked on";
    const double before = sa.handX - sa.shirtX, after = sb.handX - sb.shirtX;
    EXPECT_GT(std::abs(after - before), 8) << before << " vs " << after;
}

TEST(Shot, AFireWarmsTheRoomAroundItAndItsLightWavers) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    const std::string fire =
        R"({ "name": "Fire", "transform": { "position": [-1.8, 0.8, 1.5] },
      "light": { "kind": "point", "color": [1, 0.55, 0.2], "intensity": 2.5, "range": 5 },
      "components": [ { "type": "LightFlicker", "amount": 0.6, "rate": 7 } ] },
    { "name": "Ceiling")";
    fs::path dir;
    std::string scene = FixtureVariant(R"({ "name": "Ceiling")", fire, dir);
    ASSERT_FALSE(scene.empty());
    Picture plain, a, b, c;
    ASSERT_TRUE(Shoot(std::string(SNEAK_TEST_FIXTURES) + "/render_look.scene.json",
                      "--size 640x360 --frames 2", plain));
    ASSERT_TRUE(Shoot(scene, "--size 640x360 --frames 2", a));
    ASSERT_TRUE(Shoot(scene, "--size 640x360 --frames 30", c));
    ASSERT_TRUE(Shoot(scene, "--size 640x360 --frames 60", b));
    fs::remove_all(dir);
    auto warmth = [](const Picture& p) { // red over blue on the floor by the fire
        double sum = 0;
        for (int y = 90; y < 130; ++y)
            for (int x = 60; x < 160; ++x)
                sum += At(p, x, y).r - At(p, x, y).b;
        return sum / (40 * 100);
    };
    const double none = warmth(plain), first = warmth(a), middle = warmth(c), later = warmth(b);
    EXPECT_GT(first, none + 8) << first << " vs " << none;
    EXPECT_GT(later, none + 8) << later << " vs " << none;
    // Two moments of a flicker can match by chance; three spread over a second
    // cannot all agree.
    const double lo = std::min({first, middle, later}), hi = std::max({first, middle, later});
    EXPECT_GT(hi - lo, 4) << "the flame's light stayed between " << lo << " and " << hi;
    // Far across the room the fire adds nothing.
    EXPECT_NEAR(MeanLuma(a, 450, 250, 550, 330), MeanLuma(plain, 450, 250, 550, 330), 4);
}

// A small lamp by the floor's far corner reaches the floor there, though the floor's
// middle lies far beyond its range: a light is matched to a mesh by the mesh's extent.
TEST(Shot, ALampLightsTheEndOfAFloorWhoseMiddleIsOutOfItsReach) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    const std::string lamp =
        R"({ "name": "CornerLamp", "transform": { "position": [-4.5, 0.6, 2.5] },
      "light": { "kind": "point", "color": [1, 1, 1], "intensity": 3, "range": 1.5 } },
    { "name": "Ceiling")";
    fs::path dir;
    std::string scene = FixtureVariant(R"({ "name": "Ceiling")", lamp, dir);
    ASSERT_FALSE(scene.empty());
    Picture plain, lit;
    ASSERT_TRUE(Shoot(std::string(SNEAK_TEST_FIXTURES) + "/render_look.scene.json",
                      "--size 640x360 --frames 2", plain));
    ASSERT_TRUE(Shoot(scene, "--size 640x360 --frames 2", lit));
    fs::remove_all(dir);
    // The pool of light on the floor, wherever it falls in the left part of the view.
    int brightest = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            brightest = std::max(brightest, At(lit, x, y).Luma() - At(plain, x, y).Luma());
    EXPECT_GT(brightest, 30);
    // Beyond its range it adds nothing.
    EXPECT_NEAR(MeanLuma(lit, 400, 200, 600, 340), MeanLuma(plain, 400, 200, 600, 340), 2);
}

// The level's TV as the game scene builds it, once whole and once with its screen
// knocked out by the hammer, side by side in front of a wall.
TEST(Shot, TheSmashedTVShowsACrackedDarkScreenThatTheLiveScreenHides) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    std::ifstream in(std::string(SNEAK_SOURCE_ASSETS) + "/scenes/GamePlay.scene.json");
    nlohmann::json game = nlohmann::json::parse(in);
    std::function<const nlohmann::json*(const nlohmann::json&, const std::string&)> find =
        [&](const nlohmann::json& objects, const std::string& name) -> const nlohmann::json* {
        for (const auto& o : objects) {
            if (o.value("name", "") == name) return &o;
            if (o.contains("children"))
                if (const nlohmann::json* r = find(o["children"], name)) return r;
        }
        return nullptr;
    };
    const nlohmann::json* level = find(game["objects"], "Level7");
    ASSERT_NE(level, nullptr);
    const nlohmann::json* tv = find((*level)["children"], "TV");
    ASSERT_NE(tv, nullptr);
    nlohmann::json whole = *tv, smashed = *tv;
    for (nlohmann::json* t : {&whole, &smashed}) {
        t->erase("components");
        t->erase("layer");
    }
    whole["transform"] = {{"position", {0, 1.5, 0}}};
    smashed["name"] = "Smashed TV";
    smashed["transform"] = {{"position", {0, -0.6, 0}}};
    ASSERT_EQ(smashed["children"][0]["name"], "Screen") << "the hammer knocks out the first child";
    smashed["children"][0]["active"] = false;
    nlohmann::json scene = {
        {"objects",
         {{{"name", "Camera"},
           {"transform", {{"position", {0, 0.45, -4.5}}}},
           {"components", {{{"type", "Camera"}, {"fieldOfView", 60}}}}},
          {{"name", "Sun"},
           {"transform", {{"position", {0, 3, -3}}, {"rotation", {30, 20, 0}}}},
           {"light", {{"kind", "directional"}, {"intensity", 0.9}}}},
          {{"name", "Wall"},
           {"transform", {{"position", {0, 0, 0.5}}}},
           {"mesh", {{"shape", "box"}, {"size", {8, 6, 0.2}}, {"color", {0.8, 0.75, 0.7}}}}},
          whole,
          smashed}}};
    char tmpl[] = "/tmp/sneak-tv-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fs::path file = fs::path(tmpl) / "tv.scene.json";
    std::ofstream(file) << scene.dump();
    Picture p;
    ASSERT_TRUE(Shoot(file.string(), "--size 640x360 --frames 2", p));
    fs::remove_all(tmpl);
    struct Count {
        int glass = 0, dark = 0, all = 0;
    };
    auto count = [&](int x0, int y0, int x1, int y1) {
        Count c;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Pixel q = At(p, x, y);
                c.glass += q.r > 150 && q.g > 150 && q.b > 150;
                c.dark += q.Luma() < 30;
                ++c.all;
            }
        return c;
    };
    // Screens at 640 x 360: the whole one around (320, 104), the smashed one around (320, 255).
    const Count live = count(215, 50, 425, 160), broken = count(218, 203, 422, 307);
    EXPECT_EQ(live.glass, 0) << "no crack shows through the working screen";
    EXPECT_EQ(live.dark, 0);
    EXPECT_GT(broken.dark, broken.all * 6 / 10) << "the smashed screen is dark";
    EXPECT_GT(broken.glass, 300) << "with light cracks across it";
    EXPECT_LT(broken.glass, broken.all / 5);
}

TEST(Shot, TheMissionPhotoIsThePlayersOwnSightNotHisBack) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run not found: install the xvfb package to run this";
    // The real mission played by its scenario; the HUD hidden so the picture shows bare.
    const std::string script =
        std::string(SNEAK_TEST_FIXTURES) + "/../scenarios/seq_real_activity4_photo.scn";
    Picture p;
    ASSERT_TRUE(Shoot("GamePlay_Copy",
                      "--size 640x360 --frames 1 --hide UIManager1 --script '" + script + "'", p));
    // From behind him his blue figure fills the middle column; from his eye none of it.
    int figure = 0, trophy = 0;
    for (int y = 60; y < 340; y += 2)
        for (int x = 260; x < 380; x += 2) {
            const Pixel q = At(p, x, y);
            figure += q.b > 100 && q.b > q.r + 50 && q.b > q.g + 30;
        }
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 640; x += 2) {
            const Pixel q = At(p, x, y);
            trophy += q.r > 150 && q.g > 100 && q.b < 90 && q.r > q.b + 80;
        }
    EXPECT_LT(figure, 20) << "the player's own figure is in the picture";
    EXPECT_GT(trophy, 40) << "the gold trophy is in the picture";
}

} // namespace
} // namespace sneak::client
