/*
 * Checks link opening, platform names, the package identifier and quitting, both by direct calls
 * and through scenario scripts. OpenLink either refuses a link with an error line or records it
 * and hands it to the installed opener; the tests then read the return value, the record and the
 * captured log. The setters for platform and identifier report a fault through an error string and
 * leave the old value standing. The log capture is shared between tests, so those that search it
 * empty it first.
 */
#include "platform/application/Application.hpp"
#include "platform/app/Engine.hpp"
#include "platform/app/Scenario.hpp"
#include "support/TestEngine.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sneak::test {
namespace {

namespace fs = std::filesystem;

TEST(ApplicationTest, OnlyHttpAndHttpsLinksOpenAndRefusalsNameTheLink) {
    Log::SetConsole(false);
    Log::ClearCaptured();
    Application app;
    struct Case {
        const char* url;
        const char* refusal; // null: opened
    };
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.sneakhouse.game", nullptr},
        {"http://example.com", nullptr},
        {"HTTPS://EXAMPLE.COM/x", nullptr},
        {"file:///etc/passwd", "only http and https links are opened"},
        {"javascript:alert(1)", "only http and https links are opened"},
        {"/usr/bin/xterm", "only http and https links are opened"},
        {"ftp://example.com", "only http and https links are opened"},
        {"https:///path-only", "the link names no host"},
        {"https:example.com", "the link names no host"},
        {"https://example.com/a b", "the link holds spaces or control characters"},
        {"https://example.com/\nforged", "the link holds spaces or control characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(app.OpenLink(c.url), c.refusal == nullptr);
        EXPECT_EQ(app.WasOpened(c.url), c.refusal == nullptr);
    }
    EXPECT_EQ(app.OpenedLinks().size(), 3u);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "refused to open link \"file:///etc/passwd\": only "
                                               "http and https links are opened"));
    // A control character in a link cannot start a log line of its own.
    EXPECT_TRUE(Log::Contains(LogLevel::Error,
                              "refused to open link \"https://example.com/\\x0aforged\": the link "
                              "holds spaces or control characters"));
}

// A refused link is quoted as a script's error would quote it: bytes that are not
// UTF-8 spelled out, and a runaway link cut.
TEST(ApplicationTest, RefusedLinksAreQuotedPrintableAndCut) {
    Log::SetConsole(false);
    Log::ClearCaptured();
    Application app;
    EXPECT_FALSE(app.OpenLink("ftp://example.com/\xff\xfe"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error,
                              "refused to open link \"ftp://example.com/"
                              "\\xff\\xfe\": only http and https links are opened"));
    EXPECT_FALSE(app.OpenLink("ftp://" + std::string(100000, 'a')));
    ASSERT_FALSE(Log::Captured().empty());
    const std::string line(Log::Captured().back().text);
    // The link is 6 + 100000 = 100006 bytes; 200 are kept and the tail reports the other 99806.
    // The limit of 400 leaves room for the wording round the quoted part.
    EXPECT_LT(line.size(), 400u) << line.substr(0, 400);
    EXPECT_NE(line.find("... (99806 more bytes)"), std::string::npos) << line.substr(0, 400);
}

TEST(ApplicationTest, SpawnedOpenerGetsTheLinkAsOneArgumentWithoutAShell) {
    fs::path dir = fs::temp_directory_path() / ("sneak_opener_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "args.txt";
    fs::path marker = dir / "pwned";
    fs::path script = dir / "opener";
    {
        // A stand-in browser opener that writes down the arguments it was given.
        std::ofstream s(script);
        // Streaming a path writes it in double quotes, which the shell then strips. The script
        // prints the argument count and the first argument to a .tmp file and renames it, so the
        // polling loop below cannot find args.txt half written.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " << out << ".tmp && mv " << out << ".tmp "
          << out << "\n";
    }
    // The stream was closed at the end of the block above; Linux will not execute a file that is
    // still open for writing.
    fs::permissions(script, fs::perms::owner_all);

    Application app;
    app.SetLinkOpener(std::make_unique<SpawnLinkOpener>(script.string()));
    // Read by a shell, this would run `touch` and `id`.
    const std::string link =
        "https://example.com/?a=1&b=$(touch${IFS}" + marker.string() + ");x='y'|`id`";
    // The link must first pass OpenLink's own check, which refuses spaces, so ${IFS} stands where
    // a shell would need one between touch and the marker path.
    ASSERT_TRUE(app.OpenLink(link));

    // Wait for the child to finish writing; the result is what matters, not the time.
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out)) << "the opener never ran";
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    // The count of 1 shows that the link was not split, and the second line that no character was
    // changed on the way.
    EXPECT_EQ(got.str(), "1\n" + link + "\n");
    EXPECT_FALSE(fs::exists(marker));
    fs::remove_all(dir);
}

TEST(ApplicationTest, AMissingOpenerProgramIsAnErrorLineNotACrash) {
    Log::SetConsole(false);
    Log::ClearCaptured();
    Application app;
    app.SetLinkOpener(std::make_unique<SpawnLinkOpener>("/nonexistent/opener"));
    // True means the link was accepted, not that a browser came up: the failed start shows only as
    // an error line, already logged when OpenLink returns.
    EXPECT_TRUE(app.OpenLink("https://example.com"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error,
                              "cannot start /nonexistent/opener for link "
                              "\"https://example.com\": No such file or directory"));
}

TEST(ApplicationTest, PlatformNamesAndTheMobileQuery) {
    Application app;
    EXPECT_EQ(app.Platform(), PlatformKind::Linux); // the build's own platform
    EXPECT_FALSE(app.IsMobilePlatform());
    struct Case {
        const char* name;
        bool mobile;
    };
    // The loop ends on linux, the name that the refused call further down must leave in place.
    for (const Case& c : {Case{"android", true}, Case{"ios", true}, Case{"windows", false},
                          Case{"macos", false}, Case{"linux", false}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(app.SetPlatform(c.name, error)) << error;
        EXPECT_EQ(app.PlatformName(), c.name);
        EXPECT_EQ(app.IsMobilePlatform(), c.mobile);
    }
    EXPECT_EQ(app.PlatformNames().size(), 5u);
    std::string error;
    EXPECT_FALSE(app.SetPlatform("Android", error));
    EXPECT_EQ(error, "unknown platform \"Android\" (one of linux, windows, macos, android, ios)");
    EXPECT_EQ(app.PlatformName(), "linux");
}

TEST(ApplicationTest, IdentifierIsAPackageName) {
    Application app;
    EXPECT_EQ(app.Identifier(), "com.sneakhouse.game");
    std::string error;
    EXPECT_TRUE(app.SetIdentifier("org.example.prank_2", error)) << error;
    EXPECT_EQ(app.Identifier(), "org.example.prank_2");
    // A name needs at least two parts joined by dots, none of them empty, and a part may not begin
    // with a digit; characters such as &, = and space are refused.
    for (const char* bad :
         {"", "single", "com..game", "com.2game", "com.game&x=1", "com.game.", "com.ga me"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(app.SetIdentifier(bad, error));
        EXPECT_NE(error.find("bad application identifier"), std::string::npos) << error;
    }
    EXPECT_EQ(app.Identifier(), "org.example.prank_2");
}

TEST(ApplicationTest, ScriptsSetThePlatformAndCheckLinksAndQuit) {
    TestEngine engine;
    Application& app = engine->GetApplication();
    ScenarioRunner runner(*engine);
    EXPECT_FALSE(runner.RunText("expect-opened \"https://example.com\"\n", "app.scn"));
    EXPECT_EQ(runner.LastError(),
              "app.scn:1: expected opened \"https://example.com\", got no link opened");
    ASSERT_TRUE(runner.RunText("platform android\nexpect-quit false\n", "app.scn"))
        << runner.LastError();
    EXPECT_TRUE(app.IsMobilePlatform());

    app.OpenLink("https://example.com/more");
    app.Quit();
    // Scripts and direct calls act on the same Application, so this script sees the link and the
    // quit request made from C++ between the runs.
    EXPECT_TRUE(
        runner.RunText("expect-opened \"https://example.com/more\"\nexpect-quit true\n", "app.scn"))
        << runner.LastError();

    struct Case {
        const char* line;
        const char* want;
    };
    const Case cases[] = {
        {"expect-opened \"https://example.com/other\"",
         "app.scn:1: expected opened \"https://example.com/other\", got "
         "\"https://example.com/more\""},
        {"expect-quit false", "app.scn:1: expected quit false, got true"},
        {"platform amiga",
         "app.scn:1: unknown platform \"amiga\" (one of linux, windows, macos, android, ios)"},
        {"expect-quit maybe", "app.scn:1: usage: expect-quit true|false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(runner.RunText(std::string(c.line) + "\n", "app.scn"));
        EXPECT_EQ(runner.LastError(), c.want);
    }
}

} // namespace
} // namespace sneak::test
