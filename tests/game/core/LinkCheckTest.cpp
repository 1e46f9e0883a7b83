/*
 * Runs the menu link and store host checks over good and bad input; an empty result means
 * accepted, otherwise the text names the problem.
 */
#include "game/core/LinkCheck.hpp"

#include <gtest/gtest.h>

namespace sneak::game {
namespace {

TEST(LinkCheckTest, OnlyHttpsLinksToTheGamesHostsPass) {
    struct Case {
        const char* link;
        const char* problem; // empty: the link is fine
    };
    // Host names match without regard to case, and subdomains pass. The match must fall on a dot:
    // "evilsneakhouse.example" merely ends in the right letters, and
    // "sneakhouse.example.evil.test" merely starts with them.
    const Case cases[] = {
        {"https://sneakhouse.example/games", ""},
        {"https://Games.Sneakhouse.Example/list?from=menu#top", ""},
        {"http://sneakhouse.example/games", "not an https link"},
        {"javascript:alert(1)", "not an https link"},
        {"https://sneakhouse.example@evil.test/", "no plain host name"},
        {"https://sneakhouse.example:8443/", "no plain host name"},
        {"https://evilsneakhouse.example/", "not the game's"},
        {"https://sneakhouse.example.evil.test/", "not the game's"},
        {"https://sneakhouse.example/a b", "spaces or control characters"},
        {"https://sneakhouse.example/\"onclick", "characters a link never needs"},
        {"https:///games", "names no host"},
    };
    for (const Case& c : cases) {
        std::string problem = MenuLinkProblem(c.link);
        if (*c.problem == 0)
            EXPECT_EQ(problem, "") << c.link;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.link << ": " << problem;
    }
    EXPECT_EQ(StoreHostProblem("store.sneakhouse.example"), "");
    // The double dot leaves an empty label inside a name that otherwise ends correctly.
    EXPECT_NE(StoreHostProblem("store..sneakhouse.example"), "");
    EXPECT_NE(StoreHostProblem("play.evil.test"), "");
}

} // namespace
} // namespace sneak::game
