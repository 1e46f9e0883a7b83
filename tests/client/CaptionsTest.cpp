#include "client/Captions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sneak::client {
namespace {

TEST(Captions, SignificantSoundsOfTheGameAreToldInWords) {
    for (const char* clip : {"door_open", "drawer", "hit", "glass_break", "laughing", "yelling",
                             "sofa_screaming", "crying", "door_close", "drawer_open",
                             "drawer_close", "footstep_wood", "footstep_tile", "footstep_carpet"})
        EXPECT_NE(CaptionFor(clip), nullptr) << clip;
    EXPECT_EQ(std::string(CaptionFor("laughing")), "[The owner laughs]");
    // The zombie nights have no owner: their lose sound says so.
    EXPECT_EQ(std::string(CaptionFor("zombie_lose")), "[The zombies groan]");
    // A level's end is heard as well as shown.
    EXPECT_EQ(std::string(CaptionFor("level_complete")), "[A cheerful jingle]");
    EXPECT_EQ(std::string(CaptionFor("level_fail")), "[A sad jingle]");
    for (const char* clip : {"button_click", "music_a", "music_b", "music_menu", "pick_up_drop"})
        EXPECT_EQ(CaptionFor(clip), nullptr) << clip;
}

} // namespace
} // namespace sneak::client
