/*
 * Turns pictures into PNG bytes and back, with zlib doing the packing. EncodePng puts a filter
 * byte before each row, packs the rows as one stream and wraps it in chunks; WritePng checks the
 * picture, encodes it and hands the bytes to ReplaceFile. DecodePng goes the other way, gathering
 * the chunks before it unpacks and strips the filter bytes. It reads just the form the encoder
 * writes, so a change to one side must be matched in the other.
 */
#include "client/Png.hpp"

#include "client/ReplaceFile.hpp"

#include <zlib.h>

#include <cstring>
#include <fstream>

namespace sneak::client {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Highest byte first, as PNG stores its numbers: 13 becomes 0, 0, 0, 13.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The length counts the data alone, while the checksum covers type and data; that is why `start`
// is taken after the length is written. An empty chunk such as IEND takes 12 bytes.
void Chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    Put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    Put32(out, uint32_t(crc));
}

} // namespace

// Expects `rgba` to hold width * height * 4 bytes, since the rows are copied by iterator without a
// check; WritePng makes sure of it beforehand.
std::vector<uint8_t> EncodePng(const Picture& p) {
    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> header;
    Put32(header, uint32_t(p.width));
    Put32(header, uint32_t(p.height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(out, "IHDR", header);

    // Each row starts with its filter byte (0: none).
    size_t row = size_t(p.width) * 4;
    std::vector<uint8_t> raw;
    // One extra byte a row: a 2 by 2 picture gives (8 + 1) * 2 = 18 bytes.
    raw.reserve((row + 1) * size_t(p.height));
    for (int y = 0; y < p.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), p.rgba.begin() + ptrdiff_t(row * size_t(y)),
                   p.rgba.begin() + ptrdiff_t(row * size_t(y + 1)));
    }
    // Room for the worst case; compress2 then sets packedSize to the length really used, and the
    // resize cuts off the rest.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6);
    packed.resize(packedSize);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::filesystem::path& file, const Picture& picture, std::string& error) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4) {
        error = "no picture to write to \"" + file.string() + "\"";
        return false;
    }
    std::vector<uint8_t> bytes = EncodePng(picture);
    // A full disk or a crash keeps the picture that was there whole.
    return ReplaceFile(
        file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

// On failure `out` may already hold a new width and height, so use it only after true.
bool DecodePng(std::span<const uint8_t> b, Picture& out, std::string& error) {
    if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    std::vector<uint8_t> packed;
    size_t at = 8;
    bool header = false;
    while (at + 12 <= b.size()) {
        uint32_t len = Get32(&b[at]);
        // The loop condition guarantees 12 bytes for length, type and checksum, so this
        // subtraction cannot wrap. A chunk that claims more than is left ends the reading.
        if (len > b.size() - at - 12) break;
        const uint8_t* type = &b[at + 4];
        const uint8_t* data = &b[at + 8];
        if (std::memcmp(type, "IHDR", 4) == 0 && len == 13) {
            out.width = int(Get32(data));
            out.height = int(Get32(data + 4));
            if (data[8] != 8 || data[9] != 6 || data[12] != 0) {
                error = "only 8-bit RGBA pictures without interlace are read";
                return false;
            }
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // A stream may be split over several IDAT chunks, so they are joined before unpacking.
            packed.insert(packed.end(), data, data + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + len;
    }
    // Sizes of 2^31 and up have become negative as int and are refused here too. The upper limit
    // bounds the buffers allocated below.
    if (!header || out.width <= 0 || out.height <= 0 || out.width > 16384 || out.height > 16384) {
        error = "no usable picture header";
        return false;
    }
    size_t row = size_t(out.width) * 4;
    std::vector<uint8_t> raw((row + 1) * size_t(out.height));
    uLongf rawSize = uLongf(raw.size());
    // The size must match exactly: too much data makes uncompress fail, and too little leaves
    // rawSize short.
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK ||
        rawSize != raw.size()) {
        error = "the picture data does not unpack";
        return false;
    }
    out.rgba.resize(row * size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        // Source rows are one byte longer than picture rows, so the two offsets differ.
        const uint8_t* src = &raw[(row + 1) * size_t(y)];
        if (src[0] != 0) {
            error = "only unfiltered rows are read";
            return false;
        }
        std::memcpy(&out.rgba[row * size_t(y)], src + 1, row);
    }
    return true;
}

} // namespace sneak::client
