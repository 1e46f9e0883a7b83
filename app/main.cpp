// The sneakhouse command: play the game, run scenario scripts, check the scene data.

#include "Assets.hpp"
#include "Bot.hpp"
#include "Desktop.hpp"
#include "game/GameTypes.hpp"
#include "game/core/SceneNames.hpp"
#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "platform/log/Log.hpp"
#include "platform/log/Printable.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/scene/SceneManager.hpp"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace sneak;

// Turns the command line into one run of the game, a script, a check, a listing, a bot or a
// picture, and gives the process its exit code. The option values are parsed into locals of main;
// the asset folder is then resolved, the log is set up, and one handler runs for the chosen
// subcommand. Handlers that need an engine get it from MakeEngine, which prints its own errors and
// returns null, so they just return 1. StoreVerdict folds a failed save into the result: 0 becomes
// 1, while a code that is already non-zero is kept.
int sneak::StoreVerdict(Engine& engine, int rc) {
    const std::string& failure = engine.GetStore().WriteFailure();
    if (failure.empty()) return rc;
    std::fprintf(stderr, "sneakhouse: progress cannot be saved: %s (%zu writes not saved)\n",
                 Printable(failure, 400).c_str(), engine.GetStore().HeldWrites());
    return rc == 0 ? 1 : rc;
}

namespace {

// Filled by the parser in main and handed by const reference to each handler that makes an engine.
// By then `assets` no longer holds the raw option but the folder the search settled on.
struct GlobalOptions {
    std::string store;  // empty: the command's default
    std::string assets; // the folder found, once resolved
    std::string logFile;
    std::string platform; // empty: the machine's own
    std::string ads;      // simulated ads networks: "interstitial=none,delay=0.5,..."
    bool quiet = false;
};

// Creates the engine or explains why it cannot.
std::unique_ptr<Engine> MakeEngine(const GlobalOptions& g, const std::string& defaultStore) {
    // Registration comes before Engine::Create, so the engine starts with the game's types in the
    // registry. The listing commands make the same call because they have no engine to do it for
    // them.
    game::RegisterAll();
    EngineOptions options;
    options.assetDir = g.assets;
    // An explicit --store wins over every command's default. Without it, play gets the default
    // path on disk, while run, check, shot and bot pass Store::kMemory and leave the player's
    // progress alone.
    options.storePath = g.store.empty() ? defaultStore : g.store;
    DataErrors errors;
    auto engine = Engine::Create(options, errors);
    std::string adsError; // checked when parsed
    // Ads and platform settings live on the engine, so they can be applied only once it exists.
    // Both texts already passed the same tests during parsing, which is why the error strings are
    // not read here.
    if (engine && !g.ads.empty()) ads::ParseSettings(g.ads, engine->Ads().GetSettings(), adsError);
    std::string platformError; // checked when parsed
    if (engine && !g.platform.empty())
        engine->GetApplication().SetPlatform(g.platform, platformError);
    if (!engine)
        for (const DataError& e : errors)
            std::fprintf(stderr, "sneakhouse: %s\n", e.Message().c_str());
    return engine;
}

// Mean microseconds a frame, phase by phase, for `run --profile`.
void PrintProfile(const Engine& engine) {
    const ProfileSum& totals = engine.ProfileTotals();
    const FrameProfile m = totals.Mean();
    std::printf("profile: %llu frames, mean us a frame\n",
                static_cast<unsigned long long>(totals.frames));
    const std::pair<const char*, double> phases[] = {
        {"input", m.input},   {"clock", m.clock},       {"physics", m.physics},
        {"update", m.update}, {"routines", m.routines}, {"late", m.late},
        {"scenes", m.scenes}, {"render", m.render},     {"total", m.total}};
    for (const auto& [name, us] : phases)
        std::printf("  %-9s %9.3f\n", name, us);
}

// Exit codes tell the cases apart: 2 when the script file does not exist, 1 when no engine could
// be made, the script failed or progress could not be saved, 0 when it passed.
int RunScenario(const GlobalOptions& g, const std::string& file, bool profile) {
    if (!fs::is_regular_file(file)) {
        std::fprintf(stderr, "sneakhouse: no scenario file \"%s\"\n", file.c_str());
        return 2;
    }
    // Scripts may clear the store: they get a memory store unless told otherwise.
    auto engine = MakeEngine(g, std::string(Store::kMemory));
    if (!engine) return 1;
    // Must be switched on before the script runs, since the totals are gathered frame by frame
    // while it plays.
    engine->SetProfiling(profile);
    ScenarioRunner runner(*engine);
    const bool passed = runner.RunFile(file);
    // The profile is printed before the verdict, so a failing script still shows its timings.
    if (profile) PrintProfile(*engine);
    if (!passed) return 1;
    if (int rc = StoreVerdict(*engine, 0)) return rc;
    std::printf("%s: passed\n", file.c_str());
    return 0;
}

// Checks either the given files or, with none given, the whole scene list. Neither loop stops at
// the first bad scene, so one run reports the errors of them all; the result is 1 if at least one
// had errors.
int RunCheck(const GlobalOptions& g, const std::vector<std::string>& files) {
    auto engine = MakeEngine(g, std::string(Store::kMemory));
    if (!engine) return 1;
    SceneManager& scenes = engine->Scenes();
    if (!files.empty()) { // scene files outside the list, such as test fixtures
        size_t bad = 0;
        for (const std::string& file : files) {
            DataErrors errors = scenes.CheckFile(file);
            for (const DataError& e : errors)
                std::fprintf(stderr, "%s\n", e.Message().c_str());
            // Adds 0 or 1, so `bad` counts files with errors, not errors: three errors in one file
            // still add 1.
            bad += !errors.empty();
            std::printf("%s %s\n", file.c_str(), errors.empty() ? "ok" : "has errors");
        }
        return bad ? 1 : 0;
    }
    size_t bad = 0;
    for (size_t i = 0; i < scenes.List().Size(); ++i) {
        DataErrors errors = scenes.Check(i);
        for (const DataError& e : errors)
            std::fprintf(stderr, "%s\n", e.Message().c_str());
        if (!errors.empty()) ++bad;
        // The string built for the error count is a temporary that lives until the end of this
        // statement, so its c_str() is still valid while printf reads it.
        std::printf("%-16s %s\n", scenes.List().NameAt(i).c_str(),
                    errors.empty() ? "ok" : (std::to_string(errors.size()) + " error(s)").c_str());
    }
    if (bad) {
        std::printf("check: %zu of %zu scenes have errors\n", bad, scenes.List().Size());
        return 1;
    }
    std::printf("check: all %zu scenes ok\n", scenes.List().Size());
    return 0;
}

// Without a window: the start scene runs to the main menu, its log on the console.
// `why` says why the demo runs; it is printed once the demo is sure to start.
int RunHeadlessDemo(const GlobalOptions& g, const char* why) {
    // Uses the same default store as windowed play, not a memory store, so a save problem shows up
    // here as it would in the real game.
    auto engine = MakeEngine(g, Store::DefaultPath());
    if (!engine) return 1;
    DataErrors errors;
    // The list's first entry is the start scene. The load has to succeed before the frame loop,
    // which only waits for the scene to change by itself.
    if (!engine->Scenes().LoadNow(engine->Scenes().List().NameAt(0), errors)) {
        for (const DataError& e : errors)
            std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    std::printf("sneakhouse: %s\n", why);
    std::printf("headless demo: %s\n", engine->Scenes().ActiveName().c_str());
    // A bound of 1800 frames, so a start scene that never moves on ends the demo with 1 instead of
    // hanging it.
    const int maxFrames = 60 * 30;
    std::string last = engine->Scenes().ActiveName();
    for (int frame = 0; frame < maxFrames; ++frame) {
        engine->RunFrame();
        // Changes are noticed by comparing names after each frame, so each new scene is printed
        // once, and loading a scene of the same name again prints nothing.
        if (engine->Scenes().ActiveName() != last) {
            last = engine->Scenes().ActiveName();
            std::printf("headless demo: %s after %.2f s\n", last.c_str(),
                        engine->GetClock().RealTime());
        }
        // Tested before the main menu check, so a frame that both reaches the menu and fails to
        // save counts as a failure.
        if (!engine->GetStore().WriteFailure().empty()) return StoreVerdict(*engine, 1);
        if (last == game::Scenes::MainMenu) return StoreVerdict(*engine, 0);
    }
    std::fprintf(stderr, "headless demo: the main menu never came up\n");
    return 1;
}

// A variable that is set but empty counts as no display, the same as one that is unset.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// RunPlayWindow opens the window before it calls the engine factory, so when it returns -1 for
// lack of a window no engine exists yet and the demo can make its own. The demo takes only the
// global options; --scene, --record and the other play options do not reach it.
int RunPlay(const GlobalOptions& g, const PlayRequest& request) {
    if (!HasDisplay()) return RunHeadlessDemo(g, "no display; running the headless demo instead");
    int rc = RunPlayWindow([&](const std::string& store) { return MakeEngine(g, store); }, request);
    if (rc >= 0) return rc;
    return RunHeadlessDemo(g, "no window could be opened; running the headless demo instead");
}

// Every scenario command with its usage, as README lists them.
int ListCommands() {
    game::RegisterAll();
    std::fputs(ScenarioRunner::CommandList().c_str(), stdout);
    return 0;
}

void PrintNames(const char* heading, const std::vector<std::string>& names) {
    std::printf("%s\n", heading);
    for (const std::string& n : names)
        std::printf("  %s\n", n.c_str());
}

// Every registered component type with its own fields and operations (a derived type
// names its base, whose members it also has), then the checks a load and `check` run.
int ListTypes() {
    game::RegisterAll();
    const Registry& r = Registry::Get();
    for (const std::string& name : r.TypeNames()) {
        // The name comes from the registry's own list, so the lookup is dereferenced without a
        // null test.
        const TypeInfo& t = *r.Find(name);
        std::printf("%s%s%s\n", name.c_str(), t.base ? " : " : "",
                    t.base ? t.base->name.c_str() : "");
        for (const FieldInfo& f : t.fields)
            std::printf("  field %s (%s)\n", f.name.c_str(), f.kind);
        for (const OpInfo& op : t.ops) {
            // An operation without an argument prints as "name()". Otherwise the specific argument
            // type is shown when there is one, and the general kind when not.
            std::string arg = op.arg == ArgKind::None ? ""
                              : op.argType            ? op.argType->name
                                                      : ArgKindName(op.arg);
            std::printf("  op %s(%s)\n", op.name.c_str(), arg.c_str());
        }
    }
    PrintNames("checks on every load:", SceneManager::ValidatorNames());
    PrintNames("checks by `check` only:", SceneManager::CheckValidatorNames());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"sneakhouse: a first-person prank game in a house patrolled by its owner"};
    app.set_version_flag("--version", std::string("sneakhouse ") + SNEAK_VERSION);
    // At most one; "none" is reported after parsing, so an unknown flag is named first.
    app.require_subcommand(0, 1);

    // The parser keeps references to this and the other option variables and writes to them during
    // parse, so they must outlive that call, and their values mean nothing before it.
    GlobalOptions g;
    app.add_option("--store", g.store,
                   "Store file (default: $XDG_DATA_HOME/sneakhouse/store.db for play; :memory: "
                   "for run and check)");
    app.add_option("--assets", g.assets,
                   "Asset folder (default: $SNEAKHOUSE_ASSETS, else the installed one; a binary "
                   "in its build folder falls back to the source tree)")
        ->type_name("DIR")
        ->check([](const std::string& dir) {
            // For CLI11 an empty string from a check means the value is accepted, and any other
            // text is the error shown. That is why an empty `fault` is returned as it is.
            const std::string fault = AssetFolderFault(dir);
            return fault.empty() ? fault : "no asset folder \"" + dir + "\" (" + fault + ")";
        });
    app.add_option("--log-file", g.logFile, "Also append the log to this file");
    app.add_flag("--quiet", g.quiet, "Keep the log off the console");
    std::string platforms;
    for (const char* name : Application::PlatformNames())
        platforms += (platforms.empty() ? "" : ", ") + std::string(name);
    app.add_option("--platform", g.platform, "Platform the game believes it runs on: " + platforms)
        ->check([](const std::string& name) {
            for (const char* p : Application::PlatformNames())
                if (name == p) return std::string();
            return "unknown platform \"" + name + "\"";
        });

    app.add_option("--ads", g.ads,
                   "Simulated ads networks: interstitial=, rewarded= primary|fallback|none, "
                   "delay=SECONDS, outcome=completed|skipped|closed|failed, comma-separated")
        ->check([](const std::string& text) {
            // Parsed into a scratch object only to test the text, as no engine exists yet;
            // MakeEngine parses it again into the engine's own settings.
            ads::Settings s;
            std::string error;
            return ads::ParseSettings(text, s, error) ? std::string() : error;
        });

    auto* play = app.add_subcommand("play", "Play the game (headless demo without a display)");
    PlayRequest playRequest;
    play->add_option("--record", playRequest.record,
                     "Write the session as a scenario script that `run` replays");
    play->add_option("--settings", playRequest.settings,
                     "Settings file (default: $XDG_CONFIG_HOME/sneakhouse/settings.json)");
    play->add_flag("--force", playRequest.force, "Let --record replace an existing file");
    play->add_option("--scene", playRequest.scene, "Start in this scene (a name or a file)");
    play->add_option("--virtual-controller", playRequest.controller,
                     "Add a virtual game controller driven by lines read from this file or "
                     "fifo (\"a down\", \"a up\", \"leftx -1\"); for tests");
    play->add_option("--quit-after", playRequest.quitAfter, "Quit after this many frames")
        ->check(CLI::NonNegativeNumber);
    auto* shot = app.add_subcommand("shot", "Render a scene to a PNG picture");
    ShotRequest shotRequest;
    std::string shotSize = "1280x720";
    shot->add_option("SCENE", shotRequest.scene, "A scene name or a .scene.json file")->required();
    shot->add_option("OUT", shotRequest.out, "The PNG file to write")->required();
    shot->add_option("--frames", shotRequest.frames, "Frames to run before the picture")
        ->check(CLI::Range(0, 100000));
    shot->add_option("--script", shotRequest.script,
                     "A scenario run after the scene settles, before the frames")
        ->check(CLI::ExistingFile);
    // Only tests the size; the numbers are stored after parsing. "800x600" passes, "800x" fails
    // for want of a height, and "15x600" fails because 15 is below the minimum.
    shot->add_option("--size", shotSize, "Picture size, WxH")->check([](const std::string& s) {
        int w, h;
        return ParseSize(s, w, h) ? std::string()
                                  : "size is WxH with each 16..8192, got \"" + s + "\"";
    });
    // Exactly five numbers or none: Stage tests only whether the list is empty, then reads entries
    // 0 to 4. For example, 0,10,0,90,0 puts the camera at height 10 looking straight down, with
    // its far plane at 20 or more.
    shot->add_option("--camera", shotRequest.camera,
                     "Draw from X,Y,Z with PITCH,YAW degrees (90 looks straight down)")
        ->delimiter(',')
        ->expected(5);
    shot->add_option("--hide", shotRequest.hide, "Turn this object path off for the picture")
        ->delimiter(',');
    std::string scenario;
    auto* run = app.add_subcommand("run", "Run a scenario script headless");
    bool listCommands = false;
    auto* list = run->add_flag("--list-commands", listCommands,
                               "Print every scenario command and its usage");
    // Not marked required, because --list-commands is used without a file; main tests for the
    // missing name after parsing.
    run->add_option("FILE", scenario, "The .scn script")->excludes(list);
    bool profile = false;
    run->add_flag("--profile", profile, "Time each phase of every frame and print the means")
        ->excludes(list);
    auto* check = app.add_subcommand("check", "Validate every scene of the scene list");
    std::vector<std::string> checkFiles;
    check->add_option("FILES", checkFiles, "Scene files to check instead")
        ->check(CLI::ExistingFile);
    auto* types = app.add_subcommand(
        "types", "List every component type with its fields and operations, and the checks");
    // The range on --level only bounds the number. A level within it that the scene does not have
    // is found by PlayLevel, which returns 2.
    int botLevel = 0;
    uint32_t botSeed = 1;
    auto* bot = app.add_subcommand("bot", "Play a prank level headless as a player would");
    bot->add_option("--level", botLevel, "Prank level, from 0")
        ->required()
        ->check(CLI::Range(0, 99));
    bot->add_option("--seed", botSeed, "Seed of the bot's choices (default 1)");
    bool botIgnoreOwner = false;
    bot->add_flag("--ignore-owner", botIgnoreOwner, "Walk straight to the item and the target");
    bool botAllKnowing = false;
    bot->add_flag("--all-knowing", botAllKnowing, "Know where the owner is, even through walls")
        ->excludes("--ignore-owner");

    try {
        // --help and --version also leave through the exception, so parse returns normally only
        // when there is a command to run.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version exit 0; every usage fault exits 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    if (app.get_subcommands().empty()) {
        std::fprintf(stderr, "A subcommand is required (play, run or check)\n"
                             "Run with --help for more information.\n");
        return 2;
    }
    if (*run && !listCommands && scenario.empty()) {
        std::fprintf(stderr, "run: FILE is required (or --list-commands)\n"
                             "Run with --help for more information.\n");
        return 2;
    }
    // Listing types or commands reads only the registry, so both work without an asset folder.
    // Everything else stops here with 2 when none is found.
    if (!*types && !(*run && listCommands)) {
        const AssetSearch assets = FindAssets(ThisBinaryPlaces(g.assets));
        if (assets.found.empty()) {
            std::fprintf(stderr, "sneakhouse: %s\n", assets.error.c_str());
            return 2;
        }
        g.assets = assets.found.string();
    }

    // Logging is set up before the first engine is made, so messages from its creation already
    // follow --quiet and --log-file.
    Log::SetConsole(!g.quiet);
    if (std::string why; !g.logFile.empty() && !Log::SetFile(g.logFile, &why)) {
        std::fprintf(stderr, "sneakhouse: cannot open log file \"%s\": %s\n",
                     Printable(g.logFile, 200).c_str(), why.c_str());
        return 2;
    }
    if (*run) return listCommands ? ListCommands() : RunScenario(g, scenario, profile);
    if (*check) return RunCheck(g, checkFiles);
    if (*types) return ListTypes();
    if (*bot) {
        auto engine = MakeEngine(g, std::string(Store::kMemory));
        // The parser refuses the two flags together, so at most one is set and the order of these
        // tests does not matter.
        const bot::BotMode mode = botIgnoreOwner  ? bot::BotMode::IgnoreOwner
                                  : botAllKnowing ? bot::BotMode::AllKnowing
                                                  : bot::BotMode::Perceiving;
        return engine ? StoreVerdict(*engine, bot::PlayLevel(*engine, botLevel, botSeed, mode)) : 1;
    }
    // Records that --ads was given at all, which the play window needs to know; the settings
    // themselves reach the engine through MakeEngine.
    playRequest.simulatedAds = !g.ads.empty();
    if (*play) return RunPlay(g, playRequest);
    if (*shot) {
        // The result can be ignored: the text is either the default or one the --size check has
        // accepted.
        ParseSize(shotSize, shotRequest.width, shotRequest.height);
        return RunShot([&](const std::string& store) { return MakeEngine(g, store); }, shotRequest);
    }
    // Not reached in practice, since each of the six subcommands has returned above and a command
    // line without one was turned away earlier.
    return 2;
}
