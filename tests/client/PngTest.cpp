/*
 * Checks that pictures survive encoding to PNG and decoding again, that damaged bytes are refused,
 * and that writing to disk replaces a file completely or leaves it alone. The disk test works in
 * its own temporary folder, first saving a good picture, then failing a larger one under a
 * file-size limit, then saving through a link. Its steps build on each other, so their order
 * matters.
 */
#include "client/Png.hpp"
#include "support/FullDisk.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace sneak::client {
namespace {

TEST(Png, EncodesWhatDecodesBackAndRefusesGarbage) {
    // Width and height differ, and so do the colour channels, so swapping either would show in the
    // comparison.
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

    // Half of a valid file begins correctly and then stops, while the three junk bytes below are
    // wrong from the start.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(bytes.size() / 2));
    EXPECT_FALSE(DecodePng(cut, back, error));
    std::vector<uint8_t> junk{1, 2, 3};
    EXPECT_FALSE(DecodePng(junk, back, error));
}

// The casts wrap at 256, so the channels repeat in large pictures but still differ from one
// another.
Picture Gradient(int w, int h) {
    Picture p;
    p.width = w;
    p.height = h;
    for (int i = 0; i < w * h; ++i)
        p.rgba.insert(p.rgba.end(), {uint8_t(i), uint8_t(i * 7), uint8_t(i * 13), 255});
    return p;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture is written whole or not at all: on a full disk (a file-size limit makes
// writes fail with EFBIG) the picture already there is kept, the reason is named and no
// temporary file is left; a link is written through to its target.
TEST(Png, AFailedWriteKeepsTheOldPictureAndSaysWhy) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/sneak-png-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, out = dir / "shot.png";
    std::string error;
    ASSERT_TRUE(WritePng(out, Gradient(4, 4), error)) << error;
    const std::string good = Slurp(out);

    std::string said = test::SayWithFileLimit(64, [&] {
        std::string why;
        // A write that unexpectedly succeeds returns "written", which fails the search for the
        // system's reason below.
        if (WritePng(out, Gradient(64, 64), why)) why = "written";
        return why;
    });
    EXPECT_NE(said.find(std::strerror(EFBIG)), std::string::npos) << said;
    EXPECT_NE(said.find(out.string()), std::string::npos) << said;
    EXPECT_TRUE(Slurp(out) == good) << "the old picture is kept whole";
    // Counted before the link is made, so `shot.png` must be the only entry.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left";

    const fs::path link = dir / "link.png";
    fs::create_symlink(out, link);
    ASSERT_TRUE(WritePng(link, Gradient(8, 8), error)) << error;
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    Picture back;
    std::vector<uint8_t> bytes;
    // Read from the target, not the link: a width of 8 in place of the first picture's 4 shows
    // that the target itself was rewritten.
    for (char c : Slurp(out))
        bytes.push_back(uint8_t(c));
    ASSERT_TRUE(DecodePng(bytes, back, error)) << error;
    EXPECT_EQ(back.width, 8);
    fs::remove_all(dir);
}

} // namespace
} // namespace sneak::client
