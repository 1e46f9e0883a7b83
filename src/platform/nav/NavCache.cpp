/*
 * Stores one baked Detour tile in a file and reads it back only when it fits the current bake
 * input. Encode lays out a fixed header followed by the raw tile bytes, and Save puts them on
 * disk; Load walks the same layout, checking as it goes, before it reports Used. The header
 * carries two hashes: one of the input, which tells whether the file is out of date, and one of
 * the tile, which tells whether it is damaged. Structs are copied as raw memory, so a file suits
 * the byte order and struct layout of the build that made it.
 */
#include "platform/nav/NavCache.hpp"

#include "platform/nav/NavMesh.hpp"

#include <DetourNavMesh.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <system_error>

namespace sneak::navcache {

namespace {

constexpr char kMagic[8] = {'S', 'N', 'K', 'N', 'A', 'V', '0', '1'};
// Raise when the bake's own parameters change, so files made by the old code go stale.
constexpr std::uint64_t kBakeVersion = 1;
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

// Written and read as raw memory: 8 + 8 + 8 + 4 + 4 bytes leave no padding, and the assertion
// below stops the build if the size changes.
struct Header {
    char magic[8];
    std::uint64_t inputHash;
    std::uint64_t tileHash;
    std::uint32_t polyCount;
    std::uint32_t tileBytes;
};
static_assert(sizeof(Header) == 32);

// 64-bit FNV-1a, fed piece by piece: the same bytes in the same order give the same hash, however
// they are split between calls.
struct Fnv {
    std::uint64_t h = 14695981039346656037ull;
    void Add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the object's memory, so T must have no padding bytes, whose contents are unspecified.
    template <class T>
    void Value(const T& v) {
        Add(&v, sizeof v);
    }
};

std::uint64_t BytesHash(const unsigned char* p, size_t n) {
    Fnv f;
    f.Add(p, n);
    return f.h;
}

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
int Align4(size_t n) {
    return int((n + 3) & ~size_t(3));
}

// The size Detour lays a tile out at from its header's counts: a tile whose bytes do not
// add up would be read past its end.
bool TileAddsUp(const std::vector<unsigned char>& data, std::string& why) {
    if (data.size() < sizeof(dtMeshHeader)) {
        why = "its tile is shorter than a tile header";
        return false;
    }
    dtMeshHeader h;
    std::memcpy(&h, data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        why = "its tile is not of this build's navigation mesh format";
        return false;
    }
    const int counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // Negative counts would turn huge as size_t, and the upper bound keeps the products below
    // within the int that Align4 returns.
    for (int c : counts)
        if (c < 0 || c > (1 << 24)) {
            why = "its tile header counts are out of range";
            return false;
        }
    size_t expected = size_t(Align4(sizeof(dtMeshHeader))) +
                      size_t(Align4(sizeof(float) * 3 * size_t(h.vertCount))) +
                      size_t(Align4(sizeof(dtPoly) * size_t(h.polyCount))) +
                      size_t(Align4(sizeof(dtLink) * size_t(h.maxLinkCount))) +
                      size_t(Align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount))) +
                      size_t(Align4(sizeof(float) * 3 * size_t(h.detailVertCount))) +
                      size_t(Align4(4 * size_t(h.detailTriCount))) +
                      size_t(Align4(sizeof(dtBVNode) * size_t(h.bvNodeCount))) +
                      size_t(Align4(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount)));
    if (expected != data.size()) {
        why = "its tile holds " + std::to_string(data.size()) + " bytes where its header needs " +
              std::to_string(expected);
        return false;
    }
    return true;
}

} // namespace

std::filesystem::path FileFor(std::string_view sceneFile) {
    constexpr std::string_view kSuffix = ".scene.json";
    // A name that is only the suffix also gives an empty path; "maps/a.scene.json" becomes
    // "maps/a.navmesh".
    if (sceneFile.size() <= kSuffix.size() || !sceneFile.ends_with(kSuffix)) return {};
    return std::string(sceneFile.substr(0, sceneFile.size() - kSuffix.size())) + ".navmesh";
}

std::uint64_t InputHash(const NavBakeInput& input) {
    Fnv f;
    f.Value(kBakeVersion);
    f.Value(DT_NAVMESH_VERSION);
    const NavBakeSettings& s = input.settings;
    for (float v :
         {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight})
        f.Value(v);
    // Each array's length goes in before its contents, so the same bytes divided differently
    // between the arrays are told apart.
    f.Value(input.verts.size());
    f.Add(input.verts.data(), input.verts.size() * sizeof(Vec3));
    f.Value(input.indices.size());
    f.Add(input.indices.data(), input.indices.size() * sizeof(int));
    f.Value(input.walkable.size());
    for (bool w : input.walkable)
        f.Value(static_cast<unsigned char>(w));
    return f.h;
}

// `tile` may be partly filled when the result is Broken, so use it only on Used; `why` is set on
// Broken alone.
Read Load(const std::filesystem::path& file, std::uint64_t inputHash, Tile& tile,
          std::string& why) {
    std::error_code ec;
    // Also taken when the file's status cannot be read, since exists then returns false.
    if (!std::filesystem::exists(file, ec)) return Read::Missing;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = "it is not a regular file";
        return Read::Broken;
    }
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileBytes) {
        why = ec ? "its size cannot be read: " + ec.message() : "it is larger than 64 MiB";
        return Read::Broken;
    }
    std::ifstream in(file, std::ios::binary);
    Header h{};
    if (!in || !in.read(reinterpret_cast<char*>(&h), sizeof h)) {
        why = "it is shorter than its header";
        return Read::Broken;
    }
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
        why = "it is not a navigation mesh cache";
        return Read::Broken;
    }
    // Tested before the tile, so a damaged file from another input counts as Stale, not Broken.
    if (h.inputHash != inputHash) return Read::Stale;
    // An exact match with a size already capped also bounds the resize below: tileBytes of 1000
    // needs a file of 1032.
    if (sizeof h + std::uintmax_t(h.tileBytes) != size) {
        why = "it holds " + std::to_string(size) + " bytes where its header says " +
              std::to_string(sizeof h + std::uintmax_t(h.tileBytes));
        return Read::Broken;
    }
    tile.data.resize(h.tileBytes);
    if (!in.read(reinterpret_cast<char*>(tile.data.data()), std::streamsize(h.tileBytes))) {
        why = "its tile cannot be read";
        return Read::Broken;
    }
    if (BytesHash(tile.data.data(), tile.data.size()) != h.tileHash) {
        why = "its tile does not match its checksum";
        return Read::Broken;
    }
    if (!TileAddsUp(tile.data, why)) return Read::Broken;
    dtMeshHeader mh;
    std::memcpy(&mh, tile.data.data(), sizeof mh);
    if (h.polyCount == 0 || int(h.polyCount) != mh.polyCount) {
        why = "its polygon count does not match its tile";
        return Read::Broken;
    }
    tile.polyCount = int(h.polyCount);
    return Read::Used;
}

std::string Encode(std::uint64_t inputHash, const Tile& tile) {
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.inputHash = inputHash;
    h.tileHash = BytesHash(tile.data.data(), tile.data.size());
    h.polyCount = std::uint32_t(tile.polyCount);
    h.tileBytes = std::uint32_t(tile.data.size());
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    out.append(reinterpret_cast<const char*>(tile.data.data()), tile.data.size());
    return out;
}

bool Save(const std::filesystem::path& file, const std::string& bytes, std::string& error) {
    // The temporary file sits in the same directory, so the rename stays on one file system; the
    // process id keeps apart two processes saving the same file.
    std::filesystem::path temp = file;
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Buffered bytes may fail only when flushed, so close before testing the stream.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            error = "cannot write \"" + temp.string() + "\"";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // Cleanup uses its own error code so that `ec` still holds the reason for the message.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        error =
            "cannot rename \"" + temp.string() + "\" to \"" + file.string() + "\": " + ec.message();
        return false;
    }
    return true;
}

} // namespace sneak::navcache
