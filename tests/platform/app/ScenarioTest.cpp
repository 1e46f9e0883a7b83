/*
 * Runs short scenario scripts against a one-box scene and checks what they do to the engine and
 * the exact text of the errors they give. The fixture loads the scene afresh for each test; a
 * runner then takes a script as text or as a file and keeps the reason of a failure in LastError.
 * Failure() wraps this for scripts that must fail. The command table and the time scale are static
 * and not part of a runner, so a change to them reaches beyond the engine of one test.
 */
#include "platform/app/Scenario.hpp"
#include "platform/app/Engine.hpp"
#include "platform/time/Time.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>

namespace sneak::test {
namespace {

namespace fs = std::filesystem;

// The box has no gravity, so it keeps its place and zero velocity while frames run. Its two
// animator parameters are of different kinds, so that asking for one as the other can fail. It has
// no Button and no NavAgent, which the tests for absent components rely on.
constexpr const char* kScene = R"({ "objects": [
  { "name": "Box", "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0] },
    "collider": { "shape": "box", "size": [1, 1, 1] },
    "rigidbody": { "useGravity": false },
    "animator": { "controller": { "parameters": { "Open": false, "Hit": "trigger" },
                                 "states": [ { "name": "Still" } ] } },
    "components": [ { "type": "AudioSource", "clip": "clip:door_open" }, { "type": "Text" } ] }
] })";

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataErrors errors = engine.LoadText(kScene);
        // Later steps need the box, so a failed load ends the test here. The streamed message is
        // evaluated only on failure, when errors[0] exists.
        ASSERT_TRUE(errors.empty()) << errors[0].Message();
        engine.Frames(1);
    }
    // The message of a one-line script that must fail.
    std::string Failure(const std::string& text) {
        // A new runner for each call means the message belongs to this text. The name given to
        // RunText becomes the "t.scn:LINE: " prefix that the callers compare.
        ScenarioRunner runner(*engine);
        // This has to be EXPECT: the fatal ASSERT forms return without a value and do not compile
        // in a function that returns a string.
        EXPECT_FALSE(runner.RunText(text, "t.scn")) << text;
        return runner.LastError();
    }
    TestEngine engine;
};

// Every form a usage names starts with the command it belongs to, so the list and the
// usage messages never drift from the table.
TEST_F(ScenarioTest, EveryCommandHasAUsageOfItsOwnName) {
    for (const ScenarioRunner::CommandInfo& c : ScenarioRunner::Commands()) {
        SCOPED_TRACE(c.name);
        // Commands stored as "expect-..." are documented with a space, so "expect-field" must have
        // forms that start with "expect field". The 7 is the length of "expect-".
        std::string shown = c.name.rfind("expect-", 0) == 0 ? "expect " + c.name.substr(7) : c.name;
        ASSERT_FALSE(c.usage.empty());
        size_t start = 0;
        while (start < c.usage.size()) {
            size_t end = c.usage.find('\n', start);
            std::string form = c.usage.substr(start, end - start);
            // The blank after the name matters: without it a form of a longer command that merely
            // starts with the same letters would pass.
            EXPECT_EQ(form.rfind(shown + " ", 0) == 0 || form == shown, true) << form;
            // The last form has no newline after it; jumping to the end of the string stops the
            // loop.
            start = end == std::string::npos ? c.usage.size() : end + 1;
        }
    }
    EXPECT_NE(ScenarioRunner::FindCommand("ads"), nullptr); // the game's own
}

TEST_F(ScenarioTest, RegisteredCommandsJoinTheTableWithTheirUsage) {
    int runs = 0;
    // Registered without a usage text, the command is listed by its bare name, as checked further
    // down.
    ScenarioRunner::RegisterCommand("test-bare", [&](ScenarioRunner&, const ScenarioLine&,
                                                     std::string&) { return ++runs, true; });
    ScenarioRunner::RegisterCommand(
        "expect-test-thing", "expect test-thing N  # a test's own\nexpect test-thing none",
        [](ScenarioRunner& r, const ScenarioLine& line, std::string& error) {
            // The command counts as one word in either spelling, so "expect test-thing 1" has two
            // words and "expect test-thing" has one. In the second case Usage fills the error and
            // its false result fails the line.
            return line.words.size() == 2 || r.Usage(line, error);
        });
    ScenarioRunner runner(*engine);
    // The two spellings reach the same handler.
    ASSERT_TRUE(runner.RunText("test-bare\nexpect test-thing 1\nexpect-test-thing 2\n", "t.scn"))
        << runner.LastError();
    EXPECT_EQ(runs, 1);
    // The usage reads the way the line was written.
    EXPECT_EQ(Failure("expect test-thing\n"),
              "t.scn:1: usage: expect test-thing N | expect test-thing none");
    EXPECT_EQ(Failure("expect-test-thing\n"),
              "t.scn:1: usage: expect-test-thing N | expect-test-thing none");
    const std::string list = ScenarioRunner::CommandList();
    // The newlines on both sides prove that the name stands alone on its line.
    EXPECT_NE(list.find("\ntest-bare\n"), std::string::npos) << list;
    // What a form does starts in one column.
    EXPECT_NE(list.find("\nexpect test-thing N" + std::string(8, ' ') +
                        "# a test's own\nexpect test-thing none\n"),
              std::string::npos)
        << list;
    // Registering a name again replaces the entry in its place.
    size_t size = ScenarioRunner::Commands().size();
    // Replacing the entry also drops the first handler, which holds a reference to `runs`, a local
    // of this test.
    ScenarioRunner::RegisterCommand(
        "test-bare", "test-bare X",
        [](ScenarioRunner&, const ScenarioLine&, std::string&) { return true; });
    EXPECT_EQ(ScenarioRunner::Commands().size(), size);
    EXPECT_EQ(ScenarioRunner::FindCommand("test-bare")->usage, "test-bare X");
}

// The script changes a value and then observes it, so the order of its lines matters. Rotations
// are compared as angles: 360 450 -360 equals 0 90 0, as each differs by whole turns, and 0 91 0
// passes because it is 1 degree off with a tolerance of 1.5. The time scale is put back to 1
// before the script ends.
TEST_F(ScenarioTest, ObservationsReadTheRuntime) {
    ScenarioRunner runner(*engine);
    ASSERT_TRUE(runner.RunText(R"(
expect exists @Box true
expect exists @Box:AudioSource true
expect exists @Box:Animator true
expect exists @Nothing false
expect exists @Box/Child false
expect rotation @Box 0 90 0
expect rotation @Box 360 450 -360
expect rotation @Box 0 91 0 1.5
expect velocity @Box 0 0 0
set @Box:Text text "hello there"
expect text @Box "hello there"
set @Box:RigidBody isKinematic true
expect field @Box:RigidBody isKinematic true
expect animator @Box state Still
expect animator @Box trigger Hit false
call @Box:Animator SetTrigger Hit
expect animator @Box trigger Hit true
expect animator @Box bool Open false
expect audio @Box stopped door_open
call @Box:AudioSource Play
expect audio @Box:AudioSource playing
timescale 0.5
expect timescale 0.5
timescale 1
log clear
expect log count warning "w" 0
)",
                               "t.scn"))
        << runner.LastError();
}

// Faults in a line name what is wrong; none of them runs half a command.
TEST_F(ScenarioTest, BadLinesSayWhatIsWrong) {
    struct Case {
        const char* line;
        const char* want;
    };
    // Some cases hold a rule beyond their wording. A count too big for an integer is refused like
    // a negative one and does not wrap, and "nan" is refused although it compares false with both
    // limits. An unknown component type is an error even where "false" is expected, so a misspelt
    // type cannot pass as an absent one. The cases share one engine and "load Splash" changes the
    // scene, so those that use @Box stand before it.
    const Case cases[] = {
        {"jump", "t.scn:1: unknown command \"jump\" (sneakhouse run --list-commands lists them)"},
        {"frames -1",
         "t.scn:1: frames: N is a whole number from 0 to 216000 (an hour), got \"-1\""},
        {"frames 99999999999999999999999",
         "t.scn:1: frames: N is a whole number from 0 to 216000 (an hour), got "
         "\"99999999999999999999999\""},
        {"advance 3600.5",
         "t.scn:1: advance: SECONDS is a number from 0 to 3600 (an hour), got \"3600.5\""},
        {"advance nan", "t.scn:1: advance: SECONDS is a number from 0 to 3600 (an hour), got "
                        "\"nan\""},
        {"frames", "t.scn:1: usage: frames N"},
        {"timescale -1", "t.scn:1: timescale: X is a number from 0 to 100, got \"-1\""},
        {"timescale 1e9", "t.scn:1: timescale: X is a number from 0 to 100, got \"1e9\""},
        {"set @Box:Text nope 1", "t.scn:1: Text has no field \"nope\""},
        {"set @Box:RigidBody mass heavy", "t.scn:1: set mass: expected a number, got a string"},
        {"set @Box text 1", "t.scn:1: set needs a component operand @path:Type"},
        {"expect position @Box 1 2 3 -0.5",
         "t.scn:1: expect position: the tolerance is a number ≥ 0, got \"-0.5\""},
        {"expect-position @Box 1 2 3 x",
         "t.scn:1: expect-position: the tolerance is a number ≥ 0, got \"x\""},
        {"expect rotation @Box 0 0 0", "t.scn:1: expected rotation [0, 0, 0], got [0, 90, 0]"},
        {"expect velocity @Box 0 1 0", "t.scn:1: expected velocity [0, 1, 0], got [0, 0, 0]"},
        {"expect exists Box true",
         "t.scn:1: expected an operand @path, @path:Type or @path:Type.field, got \"Box\""},
        {"expect exists @Box:NoSuchType false", "t.scn:1: unknown component type \"NoSuchType\""},
        {"expect exists @Box:Button true",
         "t.scn:1: expected @Box:Button to exist, got @Box has no Button"},
        {"expect exists @Box false", "t.scn:1: expected @Box not to exist, got it"},
        {"expect animator @Box state Flying", "t.scn:1: @Box has no state \"Flying\""},
        {"expect animator @Box bool Hit true", "t.scn:1: @Box has no bool parameter \"Hit\""},
        {"expect animator @Box trigger Open true",
         "t.scn:1: @Box has no trigger parameter \"Open\""},
        {"expect animator @Box wiggle",
         "t.scn:1: usage: expect animator @OPERAND state NAME | expect animator @OPERAND bool "
         "NAME true|false | expect animator @OPERAND trigger NAME true|false"},
        {"expect audio @Box playing", "t.scn:1: expected \"playing\", got \"stopped\""},
        {"expect audio @Box stopped laughing", "t.scn:1: expected clip \"laughing\", got "
                                               "\"door_open\""},
        {"expect nav @Box status complete", "t.scn:1: @Box has no NavAgent"},
        {"expect nav @Box status lost",
         "t.scn:1: usage: expect nav @AGENT destination X Y Z [TOLERANCE] | expect nav @AGENT "
         "status pending|complete|partial|invalid | expect nav @AGENT remaining D|infinity "
         "[TOLERANCE]"},
        {"expect log count info \"x\" -2",
         "t.scn:1: expect log count: N is a whole number ≥ 0, got \"-2\""},
        {"expect log count info \"x\" 1", "t.scn:1: expected log info \"x\" 1 times, got 0"},
        {"expect log order \"a\" \"b\"", "t.scn:1: expected log \"a\" before \"b\", got no \"a\""},
        {"load Splash\nexpect scene-not Splash",
         "t.scn:2: expected a scene other than \"Splash\", got \"Splash\""},
        {"expect listener volume loud",
         "t.scn:1: usage: expect listener volume X | expect listener paused true|false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The whole message is compared, so a change of wording in a command has to be made here
        // too.
        EXPECT_EQ(Failure(std::string(c.line) + "\n"), c.want);
    }
}

// Numbers follow one rule wherever a script gives one: decimal, finite, within a float.
TEST_F(ScenarioTest, NumbersAreDecimalFiniteAndWithinAFloat) {
    // The C number parsers would accept 0x10, inf, +1 and a leading blank, so the script's rule is
    // stricter than theirs. 1e39 fits a double but exceeds the largest float, about 3.4e38, and
    // 1e999 exceeds even a double.
    const char* refused[] = {"advance 0x10",       "timescale 0x10",      "ads delay 0x10",
                             "advance inf",        "advance +1",          "advance \" 1\"",
                             "move @Box 1e39 0 0", "move @Box 0 -1e39 0", "timescale 1e999"};
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        // Only the prefix is checked, since the commands word their refusals differently.
        EXPECT_NE(Failure(std::string(line) + "\n").find("t.scn:1: "), std::string::npos);
    }
    ScenarioRunner runner(*engine);
    EXPECT_TRUE(runner.RunText("advance 1e-3\ntimescale 2.5\nmove @Box -1.5 0 2e3\n", "t.scn"))
        << runner.LastError();
    // The move is checked by a second script on the same runner, where 2e3 must have been read as
    // 2000.
    EXPECT_TRUE(runner.RunText("expect position @Box -1.5 0 2000 0.01\n", "t.scn"))
        << runner.LastError();
}

// Every way of setting the time scale is held to 0..100, and a frame runs a bounded
// number of physics steps however long it was.
TEST_F(ScenarioTest, TimeScaleIsHeldAndEveryFrameEnds) {
    Time::SetTimeScale(1e9f);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 100);
    // NaN compares false with both limits, so a plain comparison would let it through; it has to
    // end as 0.
    Time::SetTimeScale(std::nanf(""));
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0);
    Time::SetTimeScale(100);
    // A million seconds at scale 100 asks for 1e8 simulated seconds. Without a cap on the steps
    // this call would practically not return.
    engine->RunFrame(1e6); // a frame that took eleven days
    EXPECT_LE(engine->Profile().physicsSteps, 500);
    // An ordinary frame follows. If the time not simulated before were kept, this one would run
    // into the cap again.
    engine->RunFrame(Clock::kHeadlessDt);
    EXPECT_LE(engine->Profile().physicsSteps, 100) << "no debt carried to the next frame";
    // The scale is static, so it is put back for whatever runs next.
    Time::SetTimeScale(1);
}

// A runaway or binary line cannot flood the terminal: long text is cut, bytes that are
// no text are spelled out; text in UTF-8 stays as it is.
TEST_F(ScenarioTest, MessagesCutLongLinesAndEscapeBinary) {
    // 1 << 20 is 1048576 bytes. The message keeps 200 of them and reports the other 1048376.
    std::string error = Failure(std::string(1 << 20, 'x') + "\n");
    EXPECT_LT(error.size(), 400u);
    EXPECT_EQ(error.rfind("t.scn:1: unknown command \"xxx", 0), 0u) << error;
    EXPECT_NE(error.find("\"... (1048376 more bytes)"), std::string::npos) << error;

    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and the E would become part of it. The bytes \x1b[2J would clear a terminal if they were
    // printed raw.
    EXPECT_EQ(Failure(std::string("\x7f"
                                  "ELF\x01\x02\xff\xfe\x1b[2J\n")),
              "t.scn:1: unknown command \"\\x7fELF\\x01\\x02\\xff\\xfe\\x1b[2J\" (sneakhouse run "
              "--list-commands lists them)");
    EXPECT_EQ(Failure("expect text @Box \"grüße\"\n"), "t.scn:1: expected \"grüße\", got \"\"");

    // A long expectation cut inside a character keeps the character whole.
    std::string umlauts;
    // In UTF-8 an "ü" takes two bytes, so this makes 300 bytes.
    for (int i = 0; i < 150; ++i)
        umlauts += "ü";
    error = Failure("expect text @Box \"" + umlauts + "\"\n");
    // Half a character is not valid UTF-8 and would be spelled out as an escape, so finding no \x
    // shows that none was split.
    EXPECT_EQ(error.find("\\x"), std::string::npos) << error;
}

TEST_F(ScenarioTest, AByteOrderMarkIsSkipped) {
    ScenarioRunner runner(*engine);
    // These three bytes are the UTF-8 byte order mark. The literal is split because the "e" of
    // "expect" is itself a hex digit.
    EXPECT_TRUE(runner.RunText("\xEF\xBB\xBF"
                               "expect exists @Box true\n",
                               "bom.scn"))
        << runner.LastError();
    // Only at the start: elsewhere it is part of a word.
    EXPECT_EQ(Failure("frames 0\n\xEF\xBB\xBF"
                      "frames 0\n"),
              "t.scn:2: unknown command \"\xEF\xBB\xBF"
              "frames\" (sneakhouse run "
              "--list-commands lists them)");
}

TEST_F(ScenarioTest, AScriptFileHasASizeLimit) {
    // The process id keeps test runs that go on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("sneak_scenario_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Writes a file of exactly `size` bytes made of comments, so running it does nothing and only
    // its length counts. Whole 64-byte lines come first and '#' fills the rest: 4 MiB is 65536
    // lines with nothing left over, and one byte more adds a single '#'. The stream closes when
    // the lambda returns, so the data is written out before RunFile reads it.
    auto write = [&](const std::string& name, std::uintmax_t size) {
        fs::path file = dir / name;
        std::ofstream out(file, std::ios::binary);
        const std::string line = "# " + std::string(61, '.') + "\n"; // 64 bytes
        std::uintmax_t written = 0;
        for (; written + line.size() <= size; written += line.size())
            out << line;
        out << std::string(size_t(size - written), '#');
        return file;
    };
    ScenarioRunner runner(*engine);
    // The limit itself is still allowed; one byte more is refused.
    EXPECT_TRUE(runner.RunFile(write("limit.scn", ScenarioRunner::kMaxScriptBytes)))
        << runner.LastError();
    fs::path big = write("big.scn", ScenarioRunner::kMaxScriptBytes + 1);
    EXPECT_FALSE(runner.RunFile(big));
    // No line has been run at this point, so the message gives the path without a line number.
    EXPECT_EQ(runner.LastError(),
              big.string() + ": the scenario is larger than 4 MiB, the most a script may be");
    EXPECT_FALSE(runner.RunFile(dir / "absent.scn"));
    EXPECT_EQ(runner.LastError(), (dir / "absent.scn").string() + ": cannot read the scenario");
    fs::remove_all(dir);
}

} // namespace
} // namespace sneak::test
