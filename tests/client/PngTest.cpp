#include "client/Png.hpp"

#include <gtest/gtest.h>

namespace sneak::client {
namespace {

TEST(Png, EncodesWhatDecodesBackAndRefusesGarbage) {
    Picture p;
    p.width = 7;
    p.height = 3;
    for (int i = 0; i < p.width * p.height; ++i)
        p.rgba.insert(p.rgba.end(), {uint8_t(i * 11), uint8_t(255 - i), uint8_t(i * 3), 255});
    std::vector<uint8_t> bytes = EncodePng(p);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    Picture back;
    std::string error;
    ASSERT_TRUE(DecodePng(bytes, back, error)) << error;
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.rgba, p.rgba);

    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(bytes.size() / 2));
    EXPECT_FALSE(DecodePng(cut, back, error));
    std::vector<uint8_t> junk{1, 2, 3};
    EXPECT_FALSE(DecodePng(junk, back, error));
}

} // namespace
} // namespace sneak::client
