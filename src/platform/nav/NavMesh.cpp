/*
 * Turns a scene's marked objects into a Detour navigation mesh and answers position and path
 * queries on it. A scene bake gathers world-space triangles and settings into one input, looks
 * that input up in a small process-wide memo, then tries the cache file, and runs Recast only when
 * both miss. The resulting tile bytes are copied into a fresh mesh with its own query object. Size
 * and stacking limits are tested between the Recast stages, so an oversized scene ends with a
 * message before the costly step begins. Path queries write into scratch arrays held by the mesh,
 * so a result must be copied out before the next query.
 */
#include "platform/nav/NavMesh.hpp"

#include "platform/log/Log.hpp"
#include "platform/nav/NavCache.hpp"
#include "platform/nav/NavInternal.hpp"
#include "platform/nav/NavMeshSettings.hpp"
#include "platform/nav/NavMeshSource.hpp"
#include "platform/nav/NavNative.hpp"
#include "platform/object/World.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/PrimitiveMesh.hpp"
#include "platform/render/Mesh.hpp"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace sneak {

namespace {

constexpr long long kMaxGridCells = 16'000'000; // a 400 m square at 0.1 m cells
// The bake's work grows with every height span, and its filters and regions compare each
// span with its neighbours' spans: floors stacked above one another cost the square of
// their number. Both are bounded, far above what a house needs.
constexpr double kMaxRasterCells = 64'000'000; // cells the triangles' footprints cover
constexpr double kMaxSpans = 8'000'000;
constexpr double kMaxStackedWork = 64'000'000; // the sum over columns of spans squared
constexpr double kMaxStackedTriangles = 1e9;   // the same, estimated from the triangles

// Keeps Recast's error lines as the reason of a failed bake.
class BakeContext : public rcContext {
public:
    // The true switches logging on in the base class; with it off, Recast would drop its messages
    // before doLog and a failed bake would give no reason.
    BakeContext() : rcContext(true) {}
    std::string errors;

protected:
    // Recast calls this for progress and warnings too; only errors are kept, joined by "; " in the
    // order they occur. A negative length counts as zero and appends nothing.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, size_t(std::max(len, 0)));
    }
};

// The free function is a template argument, so the deleter holds no state. It lets the early
// returns in BakeTile release whatever Recast objects exist at that point.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Six significant digits keep messages short: 12.5 prints as "12.5" and 16000000 as "1.6e+07".
// That length fits the buffer easily for any double.
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// The grid is sized in doubles first, so a huge scene is reported with its real
// size instead of overflowing the cell count.
std::string GridProblem(const float* bmin, const float* bmax, float cellSize) {
    // This has to come first: a NaN size would make both cell comparisons below false and pass as
    // a grid without problems.
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(bmin[i]) || !std::isfinite(bmax[i]))
            return "the marked objects reach beyond finite coordinates";
    double sizeX = double(bmax[0]) - bmin[0], sizeZ = double(bmax[2]) - bmin[2];
    // Rounds to the nearest whole cell as rcCalcGridSize does, so the limits apply to the grid
    // that will really be made. A strip 0.04 m wide at cellSize 0.1 gives floor(0.9) = 0 cells and
    // is refused.
    double cellsX = std::floor(sizeX / cellSize + 0.5), cellsZ = std::floor(sizeZ / cellSize + 0.5);
    std::string span = "the marked objects span " + Number(sizeX) + " x " + Number(sizeZ) + " m, " +
                       Number(cellsX) + " x " + Number(cellsZ) + " cells at cellSize " +
                       Number(cellSize);
    if (cellsX < 1 || cellsZ < 1) return span + "; they need at least one cell each way";
    if (cellsX * cellsZ > double(kMaxGridCells))
        return span + ", more than the limit of " + std::to_string(kMaxGridCells) + " cells";
    return {};
}

// The rasteriser's work, counted before any triangle is rasterised: the cells the
// triangles cover, and how deeply they stack (a span is sorted into its column, so a column
// of n spans costs n squared), on a coarse grid of blocks.
std::string FootprintProblem(const NavBakeInput& input, const rcConfig& cfg) {
    constexpr int kBlock = 8; // cells a block side
    // The extra block holds the remainder of the division: a width of 83 cells needs blocks 0 to
    // 10, and 83 / 8 + 1 is 11.
    const int bw = cfg.width / kBlock + 1, bh = cfg.height / kBlock + 1;
    std::vector<uint32_t> count(size_t(bw) * size_t(bh), 0);
    double cells = 0;
    const double block = double(cfg.cs) * kBlock;
    // Testing t + 2 keeps the three reads inside the array and avoids an unsigned underflow when
    // there are fewer than three indices.
    for (size_t t = 0; t + 2 < input.indices.size(); t += 3) {
        const Vec3& a = input.verts[size_t(input.indices[t])];
        const Vec3& b = input.verts[size_t(input.indices[t + 1])];
        const Vec3& c = input.verts[size_t(input.indices[t + 2])];
        double x0 = std::min({a.x, b.x, c.x}) - cfg.bmin[0],
               x1 = std::max({a.x, b.x, c.x}) - cfg.bmin[0];
        double z0 = std::min({a.z, b.z, c.z}) - cfg.bmin[2],
               z1 = std::max({a.z, b.z, c.z}) - cfg.bmin[2];
        // An extent can touch two more cells than its whole-cell length, because both ends may lie
        // inside a cell. A length of 2.5 cells running from 0.9 to 3.4 touches cells 0, 1, 2 and
        // 3, which is floor(2.5) + 2 = 4.
        cells += (std::floor((x1 - x0) / cfg.cs) + 2) * (std::floor((z1 - z0) / cfg.cs) + 2);
        // Leaving before the block loop bounds this check's own work as well, since a triangle
        // touches no more blocks than the cells just added for it.
        if (cells > kMaxRasterCells) break;
        // The bounds come from these same vertices, so the clamp matters for rounding at the far
        // edge, where an index one too high would write outside the counts.
        int bx0 = std::clamp(int(x0 / block), 0, bw - 1),
            bx1 = std::clamp(int(x1 / block), 0, bw - 1);
        int bz0 = std::clamp(int(z0 / block), 0, bh - 1),
            bz1 = std::clamp(int(z1 / block), 0, bh - 1);
        for (int z = bz0; z <= bz1; ++z)
            for (int x = bx0; x <= bx1; ++x)
                ++count[size_t(z) * size_t(bw) + size_t(x)];
    }
    if (cells > kMaxRasterCells)
        return "the marked objects cover over " + Number(kMaxRasterCells) +
               " cells counted triangle by triangle (floors stacked or overlapping too often?)";
    // A block's count is taken as the depth of all its 64 cells, even where a triangle only grazes
    // it, so this is a rough estimate. Ten triangles over one block add 10 * 10 * 64 = 6400.
    double stacked = 0;
    for (uint32_t n : count)
        stacked += double(n) * double(n) * kBlock * kBlock;
    if (stacked > kMaxStackedTriangles)
        return "the marked objects stack to a rasterising work of " + Number(stacked) + " (limit " +
               Number(kMaxStackedTriangles) + "): too many floors or objects above one another";
    return {};
}

// Height spans and how deeply they stack, counted before the filters compare them.
std::string StackProblem(const rcHeightfield& hf) {
    // Doubles hold these sums without the overflow an int could meet on deeply stacked scenes.
    double spans = 0, stacked = 0;
    for (int i = 0; i < hf.width * hf.height; ++i) {
        // Spans of a column form a linked list from the bottom up, so the depth is found by
        // walking it. A column of 3 spans adds 3 to the span total and 9 to the work.
        double n = 0;
        for (const rcSpan* s = hf.spans[i]; s; s = s->next)
            ++n;
        spans += n;
        stacked += n * n;
    }
    if (spans > kMaxSpans || stacked > kMaxStackedWork)
        return "the marked objects make " + Number(spans) + " height spans (limit " +
               Number(kMaxSpans) + "), stacked to a work of " + Number(stacked) + " (limit " +
               Number(kMaxStackedWork) + "): too many floors above one another";
    return {};
}

// Returns the first problem found, or an empty string. The tests are written as negated conditions
// so that a NaN, which fails any comparison, is refused too. The lower limits on the cell sizes
// matter to the callers because both are used as divisors.
std::string SettingsProblem(const NavBakeSettings& s) {
    if (!(s.agentRadius >= 0)) return "agentRadius must be 0 or more";
    if (!(s.agentHeight > 0)) return "agentHeight must be above 0";
    if (!(s.agentMaxClimb >= 0)) return "agentMaxClimb must be 0 or more";
    if (!(s.agentMaxSlope > 0 && s.agentMaxSlope < 90)) return "agentMaxSlope must lie in 0..90";
    if (!(s.cellSize >= 0.01f)) return "cellSize must be at least 0.01";
    if (!(s.cellHeight >= 0.01f)) return "cellHeight must be at least 0.01";
    return {};
}

// An object counts as active only when it and all its ancestors are, so one switched-off parent
// takes its whole subtree out of the bake.
bool ActiveInData(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (!p->ActiveSelf()) return false;
    return true;
}

// Visits a parent before its children and siblings in their stored order. The same callable is
// passed down by reference, so state it captures or holds carries over the whole walk. Gather
// relies on this order to decide which settings object is the first.
template <class F>
void ForEachObject(const SceneObject& o, F&& f) {
    f(o);
    for (const auto& child : o.Children())
        ForEachObject(*child, f);
}

} // namespace

// Appends one object's triangles and keeps the arrays in step: indices grow in threes and walkable
// gains one flag per triangle. The length of `tris` must be a multiple of three, or later
// triangles would be read with shifted corners and flags.
void NavBakeInput::Add(const std::vector<Vec3>& v, const std::vector<int>& tris, bool isWalkable) {
    // Taken before the insert, since the incoming indices count from zero within their own
    // vertices. With 8 vertices already present, the triple 0, 1, 2 becomes 8, 9, 10.
    int base = int(verts.size());
    verts.insert(verts.end(), v.begin(), v.end());
    for (int i : tris)
        indices.push_back(base + i);
    walkable.insert(walkable.end(), tris.size() / 3, isWalkable);
}

// --- queries ------------------------------------------------------------------------

NavMesh::Impl::~Impl() {
    // The query holds a pointer to the mesh, so it is freed first. Freeing the mesh also releases
    // the tile bytes that FromTile handed to it.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

// Snaps a point to the mesh within the default search box. Returns 0 both when the lookup fails
// and when no polygon is in reach; `nearest` has a meaning only with a nonzero result.
dtPolyRef NavMesh::Impl::Nearest(const float* p, float* nearest) const {
    dtPolyRef ref = 0;
    if (dtStatusFailed(query->findNearestPoly(p, extents, &filter, &ref, nearest))) return 0;
    return ref;
}

// Leaves the chain of polygons in the shared `polys` array and its length in `count`, for the
// caller to straighten before another search overwrites it. `reachedEnd` is set for Complete and
// Partial, not for Invalid.
NavPathStatus NavMesh::Impl::FindPolys(dtPolyRef startRef, const float* start, dtPolyRef endRef,
                                       const float* end, int& count, float* reachedEnd) {
    count = 0;
    dtStatus st =
        query->findPath(startRef, endRef, start, end, &filter, polys, &count, kMaxPathPolys);
    if (dtStatusFailed(st) || count == 0) return NavPathStatus::Invalid;
    // A path can stop short because the goal is cut off, the search ran out of nodes, or the
    // polygon array filled up. Comparing the last polygon with the goal catches these even when
    // the status still reads as success.
    bool partial = polys[count - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
    if (!partial) {
        dtVcopy(reachedEnd, end);
        return NavPathStatus::Complete;
    }
    // For a partial path the target becomes the point of the last reached polygon closest to the
    // goal; if that cannot be found, the start is used so that the output still holds a position.
    if (dtStatusFailed(query->closestPointOnPoly(polys[count - 1], end, reachedEnd, nullptr)))
        dtVcopy(reachedEnd, start);
    return NavPathStatus::Partial;
}

// Straightens the given polygon chain and adds up the 3D distances between its corners,
// overwriting the shared corner arrays. The first corner is normally the start itself and adds
// nothing. If straightening yields no corners the length is 0, and corners beyond
// kMaxStraightCorners are not counted.
float NavMesh::Impl::StraightLength(const float* start, const float* end, const dtPolyRef* path,
                                    int count) {
    int n = 0;
    query->findStraightPath(start, end, path, count, straight, straightFlags, straightRefs, &n,
                            kMaxStraightCorners, 0);
    float len = 0;
    const float* prev = start;
    for (int i = 0; i < n; ++i) {
        len += dtVdist(prev, &straight[i * 3]);
        prev = &straight[i * 3];
    }
    return len;
}

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

const NavBakeSettings& NavMesh::Settings() const {
    return impl_->settings;
}

int NavMesh::PolygonCount() const {
    return impl_->polyCount;
}

Vec3 NavMesh::QueryExtents() const {
    return FromDt(impl_->extents);
}

bool NavMesh::IsOnMesh(Vec3 point, float tolerance) const {
    Impl& m = *impl_;
    tolerance = std::max(tolerance, 0.0f);
    // The millimetre of slack keeps the search box from having zero width at tolerance 0 and
    // absorbs rounding for points on an edge. A negative tolerance has been raised to 0 above.
    float p[3], ext[3] = {tolerance + 1e-3f, m.settings.agentHeight, tolerance + 1e-3f}, nearest[3];
    ToDt(point, p);
    dtPolyRef ref = 0;
    if (dtStatusFailed(m.query->findNearestPoly(p, ext, &m.filter, &ref, nearest)) || !ref)
        return false;
    // The search box is square and selects polygons by overlap, so the nearest point can still be
    // too far away. With tolerance 0.25, offsets of 0.2 along both x and z lie 0.283 m off and are
    // refused.
    float dx = nearest[0] - p[0], dz = nearest[2] - p[2];
    return std::sqrt(dx * dx + dz * dz) <= tolerance + 1e-3f &&
           std::fabs(nearest[1] - p[1]) <= m.settings.agentHeight;
}

bool NavMesh::SamplePosition(Vec3 point, float maxDistance, Vec3& out) const {
    Impl& m = *impl_;
    // The negated test also refuses NaN. On a false return `out` keeps the value the caller gave
    // it.
    if (!(maxDistance > 0)) return false;
    float p[3], ext[3] = {maxDistance, maxDistance, maxDistance}, nearest[3];
    ToDt(point, p);
    dtPolyRef ref = 0;
    if (dtStatusFailed(m.query->findNearestPoly(p, ext, &m.filter, &ref, nearest)) || !ref)
        return false;
    // Turns the cubic search box into a sphere: with maxDistance 1, a point offset by 0.8 along
    // two axes fits the box but is 1.13 m away.
    if (dtVdist(p, nearest) > maxDistance) return false;
    out = FromDt(nearest);
    return true;
}

NavPathStatus NavMesh::CalculatePath(Vec3 from, Vec3 to, NavPath& path) const {
    Impl& m = *impl_;
    // Reset first, so that an early return leaves an empty Invalid path rather than the corners of
    // an earlier call.
    path.corners.clear();
    path.status = NavPathStatus::Invalid;
    float a[3], b[3], start[3], end[3], reached[3];
    ToDt(from, a);
    ToDt(to, b);
    dtPolyRef startRef = m.Nearest(a, start);
    // The goal is looked up only if the start snapped to the mesh; without both polygons there is
    // nothing to search between.
    dtPolyRef endRef = startRef ? m.Nearest(b, end) : 0;
    if (!startRef || !endRef) return path.status;
    int count = 0;
    NavPathStatus status = m.FindPolys(startRef, start, endRef, end, count, reached);
    if (status == NavPathStatus::Invalid) return path.status;
    int n = 0;
    // Uses the chain FindPolys has just left in `polys`, so no other query may run in between. It
    // aims at `reached`, not the goal, which makes a partial path end on the last polygon it could
    // get to.
    m.query->findStraightPath(start, reached, m.polys, count, m.straight, m.straightFlags,
                              m.straightRefs, &n, kMaxStraightCorners, 0);
    // Corners are copied out of the scratch array, so the path stays valid after later queries.
    path.corners.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        path.corners[size_t(i)] = FromDt(&m.straight[i * 3]);
    path.status = status;
    return status;
}

const dtNavMesh& NativeNavMesh(const NavMesh& mesh) {
    return *mesh.Internal().mesh;
}
// A search changes the query's internal node state, hence a mutable reference from a const mesh.
// It is the same query the mesh's own methods use, and it lives only as long as the mesh.
dtNavMeshQuery& NativeQuery(const NavMesh& mesh) {
    return *mesh.Internal().query;
}
const dtQueryFilter& NativeFilter(const NavMesh& mesh) {
    return mesh.Internal().filter;
}

// --- baking -------------------------------------------------------------------------

namespace {

// Recast's work: the Detour tile data for the input, or false with the reason.
bool BakeTile(const NavBakeInput& input, std::vector<unsigned char>& tile, int& polyCount,
              std::string& error) {
    const NavBakeSettings& s = input.settings;
    // Checked before anything else because the conversions below divide by the cell sizes.
    if (std::string problem = SettingsProblem(s); !problem.empty()) {
        error = problem;
        return false;
    }
    if (input.indices.empty() || input.verts.empty()) {
        error = "nothing to bake";
        return false;
    }
    BakeContext ctx;
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Metres become whole cells, rounded toward the stricter side: height and radius up, climb
    // down. The defaults give 40 cells of height, 8 of climb and 5 of radius; a radius of 0.52 at
    // cellSize 0.1 would take 6.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    // Also in cells: 12 m at cellSize 0.1 is 120.
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region sizes are areas counted in cells, so their real size follows cellSize: 64 cells are
    // 0.64 square metres at 0.1. Isolated regions below that are dropped, and regions under the
    // merge size are joined to a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = 6 * cfg.cs;
    cfg.detailSampleMaxError = 1 * cfg.ch;

    // Recast wants a flat float array. The assertion below guarantees that Vec3 has no padding,
    // and the empty check above makes reading element 0 valid.
    const float* verts = &input.verts[0].x;
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    int nv = int(input.verts.size());
    int nt = int(input.indices.size() / 3);
    rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
    cfg.bmax[1] += s.agentHeight; // room above the highest floor
    // Must precede rcCalcGridSize, which converts the same quotients to int and could overflow on
    // a huge scene.
    if (std::string problem = GridProblem(cfg.bmin, cfg.bmax, cfg.cs); !problem.empty()) {
        error = problem;
        return false;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (std::string problem = FootprintProblem(input, cfg); !problem.empty()) {
        error = problem;
        return false;
    }

    // Walkable faces below the slope limit; obstacles carry no walkable area at all.
    std::vector<unsigned char> areas(size_t(nt), RC_NULL_AREA);
    // Comparing the normal's y with a cosine avoids an arc cosine per triangle. At 45 degrees the
    // limit is about 0.707: a level floor has y = 1 and passes, a 60 degree ramp has 0.5 and
    // fails. Faces wound to look downward have a negative y and fail as well.
    float cosSlope = std::cos(s.agentMaxSlope / 180.0f * RC_PI);
    for (int t = 0; t < nt; ++t) {
        // Skipped triangles keep the null area but are still rasterised below, which is how
        // obstacles take up space and block the floor under them.
        if (!input.walkable[size_t(t)]) continue;
        const Vec3& a = input.verts[size_t(input.indices[size_t(t * 3)])];
        const Vec3& b = input.verts[size_t(input.indices[size_t(t * 3 + 1)])];
        const Vec3& c = input.verts[size_t(input.indices[size_t(t * 3 + 2)])];
        Vec3 n = Cross(b - a, c - a).Normalized();
        if (n.y > cosSlope) areas[size_t(t)] = RC_WALKABLE_AREA;
    }

    HeightfieldPtr hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                                    cfg.ch)) {
        error = "cannot make the height field: " + ctx.errors;
        return false;
    }
    if (!rcRasterizeTriangles(&ctx, verts, nv, input.indices.data(), areas.data(), nt, *hf,
                              cfg.walkableClimb)) {
        error = "cannot rasterise the marked objects: " + ctx.errors;
        return false;
    }
    // Needs the finished spans, and has to run before the filters, whose cost grows with the
    // stacking it measures.
    if (std::string problem = StackProblem(*hf); !problem.empty()) {
        error = problem;
        return false;
    }
    // The order matters: this pass can mark low steps as walkable again, so it runs before the
    // ledge and headroom passes, which then have the last word on those spans.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        error = "cannot compact the height field: " + ctx.errors;
        return false;
    }
    // The later stages read only the compact form, so the full height field is released before
    // they allocate their own data.
    hf.reset();
    // The chain of || keeps the steps in order and stops at the first failure. Erosion shrinks the
    // floor by the agent radius, so that an agent's centre may go right up to the edge of the
    // mesh; regions are then grown from the distance field of that reduced area.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "cannot build walkable regions: " + ctx.errors;
        return false;
    }
    ContoursPtr cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "cannot trace the walkable outlines: " + ctx.errors;
        return false;
    }
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "cannot build polygons: " + ctx.errors;
        return false;
    }
    // An empty result is not an error to Recast, so it is caught here, before the later stages are
    // given a mesh without polygons.
    if (pmesh->npolys == 0) {
        error = "no walkable area is left (floors narrower than the agent, or covered by "
                "obstacles?)";
        return false;
    }
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        error = "cannot build the height detail: " + ctx.errors;
        return false;
    }
    // Detour's default filter accepts a polygon only if it shares a flag bit with the filter, and
    // Recast leaves the flags at zero. Without this loop no query would find a polygon.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes the agent's measures in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        error = "the mesh has too many vertices for one tile (" + std::to_string(pmesh->nverts) +
                "); use a larger cellSize";
        return false;
    }
    // The bytes move into a plain vector, so the memo and cache can copy them freely, and Detour's
    // own buffer goes back through its matching dtFree.
    tile.assign(data, data + dataSize);
    dtFree(data);
    polyCount = pmesh->npolys;
    return true;
}

// The last few bakes, by their input: the check, a load's validators and the scene going
// live all bake the same scene, and a session that goes between levels and scenes meets
// the same few again, so Recast runs once for each.
struct BakeResult {
    // The input serves as the key. Failed bakes are kept as well, with `ok` false and the reason
    // in `error`, so asking again for a broken scene repeats the message without repeating the
    // work.
    NavBakeInput input;
    bool ok = false;
    bool fromCache = false;
    navcache::Tile tile;
    std::string error;
};
struct BakeMemo {
    static constexpr size_t kKept = 4;
    std::mutex mutex;
    std::vector<BakeResult> results; // the most recent first
};

// A function-local static is built on first use, and the language makes that first use safe
// between threads.
BakeMemo& Memo() {
    static BakeMemo memo;
    return memo;
}

// Compares raw bytes, so 0.0 and -0.0 count as different; such a mismatch costs one more bake and
// cannot return the wrong mesh.
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

bool SameInput(const NavBakeInput& a, const NavBakeInput& b) {
    // Guards the memcmp below: a new field or padding in the settings stops the build here until
    // the comparison is looked at again.
    static_assert(sizeof(NavBakeSettings) == 6 * sizeof(float));
    return std::memcmp(&a.settings, &b.settings, sizeof(NavBakeSettings)) == 0 &&
           SameBytes(a.verts, b.verts) && SameBytes(a.indices, b.indices) &&
           a.walkable == b.walkable;
}

// The cached tile when the file beside the scene was made from this very input, else a
// bake; a damaged file is said in the log and baked past.
void BakeOrRead(const NavBakeInput& input, const std::filesystem::path& cacheFile, BakeResult& r) {
    if (!cacheFile.empty()) {
        std::string why;
        // A missing or outdated file is ordinary and passes silently to a bake; only a broken one
        // is logged.
        switch (navcache::Load(cacheFile, navcache::InputHash(input), r.tile, why)) {
        case navcache::Read::Used:
            r.ok = r.fromCache = true;
            return;
        case navcache::Read::Broken:
            Log::Warning("navigation mesh cache \"" + cacheFile.string() +
                         "\" is not used: " + why + "; baking the mesh instead");
            break;
        case navcache::Read::Missing:
        case navcache::Read::Stale:
            break;
        }
        // Clears whatever an unsuccessful load may have left, so the bake starts from an empty
        // tile.
        r.tile = {};
    }
    r.ok = BakeTile(input, r.tile.data, r.tile.polyCount, r.error);
}

std::unique_ptr<NavMesh> BakeKept(const NavBakeInput& input, const std::filesystem::path& cacheFile,
                                  std::string& error);

} // namespace

// The empty path means no cache file is read, but the memo still applies, so an input met before
// comes back without a bake.
std::unique_ptr<NavMesh> NavMesh::Bake(const NavBakeInput& input, std::string& error) {
    return BakeKept(input, {}, error);
}

bool NavMesh::FromCache() const {
    return impl_->fromCache;
}

// Takes the same lock that BakeKept holds while baking, so it waits for a running bake to end.
// Meshes already handed out keep their own tile copies and are unaffected.
void NavMesh::ForgetBakes() {
    BakeMemo& memo = Memo();
    std::lock_guard lock(memo.mutex);
    memo.results.clear();
}

// Builds an independent mesh on a copy of the tile, since Detour takes ownership of the buffer
// while the caller's vector may be used for further meshes.
std::unique_ptr<NavMesh> NavMesh::FromTile(const NavBakeSettings& s,
                                           const std::vector<unsigned char>& tile, int polyCount,
                                           bool fromCache, std::string& error) {
    // Detour owns and frees the tile it is given.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(tile.size()), DT_ALLOC_PERM));
    if (!data) {
        error = "out of memory for the baked tile";
        return nullptr;
    }
    std::memcpy(data, tile.data(), tile.size());
    int dataSize = int(tile.size());

    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<NavMesh> out(new NavMesh());
    Impl& m = *out->impl_;
    m.settings = s;
    m.polyCount = polyCount;
    m.fromCache = fromCache;
    m.mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA passes the buffer to the mesh only when init succeeds; on failure it is
    // still ours and has to be freed here.
    if (!m.mesh || dtStatusFailed(m.mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "cannot load the baked tile";
        return nullptr;
    }
    m.query = dtAllocNavMeshQuery();
    // 4096 is the number of search nodes; a search that runs out of them ends as a partial path.
    // If this step fails, the buffer already belongs to the mesh and is released when `out` is
    // destroyed.
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, 4096))) {
        error = "cannot make the mesh query";
        return nullptr;
    }
    // The box stays at least 1 m in both half sizes, so small agents still snap to the floor. The
    // default agent gets 1 m horizontally and 3 m vertically.
    float horizontal = std::max(2 * s.agentRadius, 1.0f);
    m.extents[0] = horizontal;
    m.extents[1] = std::max(s.agentHeight * 1.5f, 1.0f);
    m.extents[2] = horizontal;
    return out;
}

namespace {

std::unique_ptr<NavMesh> BakeKept(const NavBakeInput& input, const std::filesystem::path& cacheFile,
                                  std::string& error) {
    BakeMemo& memo = Memo();
    navcache::Tile tile;
    bool fromCache = false;
    {
        // Held through the bake on purpose: a second thread with the same input waits and then
        // finds the result, at the price that bakes of different inputs also run one after
        // another.
        std::lock_guard lock(memo.mutex);
        auto& kept = memo.results;
        auto found = std::find_if(kept.begin(), kept.end(),
                                  [&](const BakeResult& r) { return SameInput(r.input, input); });
        if (found == kept.end()) {
            BakeResult r;
            BakeOrRead(input, cacheFile, r);
            r.input = input;
            // Drops the least recently used result, which sits last, so the list never grows past
            // kKept.
            if (kept.size() == BakeMemo::kKept) kept.pop_back();
            kept.insert(kept.begin(), std::move(r));
        } else {
            // Moves the hit to the front and shifts the ones before it back by one: A, B, C, D
            // with a hit on C becomes C, A, B, D.
            std::rotate(kept.begin(), found, found + 1);
        }
        // Both branches leave the wanted result in front. The tile is copied while the lock is
        // held, so the mesh can be built after it is released.
        const BakeResult& r = kept.front();
        if (!r.ok) {
            error = r.error;
            return nullptr;
        }
        tile = r.tile;
        fromCache = r.fromCache;
    }
    return NavMesh::FromTile(input.settings, tile.data, tile.polyCount, fromCache, error);
}

// Of a scene's marked objects, checked as every load checks them; false with errors when
// they give no mesh. An empty input means nothing is marked.
bool GatherWalkable(const Scene& scene, NavBakeInput& input, DataErrors& errors) {
    if (!NavMesh::Gather(scene, input, errors)) return false;
    if (input.indices.empty()) return true;
    // Obstacles alone can never give a mesh, so this is reported here in terms of the scene
    // instead of failing later inside the bake.
    if (std::find(input.walkable.begin(), input.walkable.end(), true) == input.walkable.end()) {
        errors.push_back({scene.file, "/objects",
                          "objects are marked for the navigation mesh but none is walkable"});
        return false;
    }
    return true;
}

} // namespace

bool NavMesh::Gather(const Scene& scene, NavBakeInput& input, DataErrors& errors) {
    // Success is judged by whether this call added errors, so ones the caller already had do not
    // count.
    size_t before = errors.size();
    const NavMeshSettings* settings = nullptr;
    const SceneObject* settingsObject = nullptr;
    for (const auto& root : scene.roots)
        ForEachObject(*root, [&](const SceneObject& o) {
            if (const auto* s = o.GetComponent<NavMeshSettings>()) {
                // The first settings object in tree order wins and any further one is an error
                // that names the first. Activity is not looked at here, unlike for the marked
                // objects below.
                if (!settings) {
                    settings = s;
                    settingsObject = &o;
                } else {
                    errors.push_back({scene.file, DataPathOf(scene, o),
                                      "a second NavMeshSettings; the scene has one at \"" +
                                          settingsObject->Path() + "\""});
                }
            }
        });
    // Without a settings object the input keeps the settings it came with, which are the defaults
    // for a new NavBakeInput.
    if (settings) {
        input.settings = {settings->agentRadius,   settings->agentHeight, settings->agentMaxClimb,
                          settings->agentMaxSlope, settings->cellSize,    settings->cellHeight};
        if (std::string problem = SettingsProblem(input.settings); !problem.empty())
            errors.push_back(
                {scene.file, DataPathOf(scene, *settingsObject), "NavMeshSettings: " + problem});
    }

    // Shared by all objects to reuse their memory, which is why the walk clears them before
    // filling them.
    std::vector<Vec3> local;
    std::vector<int> tris;
    for (const auto& root : scene.roots)
        ForEachObject(*root, [&](const SceneObject& o) {
            const auto* source = o.GetComponent<NavMeshSource>();
            if (!source || !ActiveInData(o)) return;
            local.clear();
            tris.clear();
            // A Mesh takes precedence over a Collider on the same object. A collider of Mesh shape
            // is not used as a source and ends in the error branch unless the object has a Mesh.
            if (const Mesh* mesh = o.GetComponent<Mesh>()) {
                AppendPrimitiveTriangles(mesh->shape, mesh->size, mesh->center, local, tris);
            } else if (const Collider* c = o.GetComponent<Collider>();
                       c && c->shape != ColliderShape::Mesh) {
                // The primitives are sized by full extents, so the radius is doubled: a capsule of
                // radius 0.3 and height 1.8 becomes 0.6 x 1.8 x 0.6.
                float d = 2 * c->radius;
                switch (c->shape) {
                case ColliderShape::Box:
                    AppendPrimitiveTriangles(MeshShape::Box, c->size, c->center, local, tris);
                    break;
                case ColliderShape::Sphere:
                    AppendPrimitiveTriangles(MeshShape::Sphere, {d, d, d}, c->center, local, tris);
                    break;
                case ColliderShape::Capsule:
                    AppendPrimitiveTriangles(MeshShape::Capsule, {d, c->height, d}, c->center,
                                             local, tris);
                    break;
                case ColliderShape::Mesh:
                    break;
                }
            } else {
                // Adds an error and goes on with the next object, so one pass reports all objects
                // of this kind.
                errors.push_back({scene.file, DataPathOf(scene, o) + "/navmesh",
                                  "\"" + o.Path() +
                                      "\" is marked for the navigation mesh but has no mesh "
                                      "or collider to bake"});
                return;
            }
            // The shapes are built in the object's own space; the bake needs them all in world
            // space.
            for (Vec3& v : local)
                v = o.TransformPoint(v);
            input.Add(local, tris, source->area == NavArea::Walkable);
        });
    return errors.size() == before;
}

std::unique_ptr<NavMesh> NavMesh::Bake(const Scene& scene, DataErrors& errors) {
    NavBakeInput input;
    // The two cases differ for the caller: a failed gather has added errors, while an empty input
    // returns null with none because nothing is marked.
    if (!GatherWalkable(scene, input, errors) || input.indices.empty()) return nullptr;
    std::string error;
    std::unique_ptr<NavMesh> mesh = BakeKept(input, navcache::FileFor(scene.file), error);
    if (!mesh)
        errors.push_back({scene.file, "/objects", "the navigation mesh does not build: " + error});
    return mesh;
}

NavMesh::CacheWrite NavMesh::WriteCache(const Scene& scene, DataErrors& errors) {
    const std::filesystem::path file = navcache::FileFor(scene.file);
    if (file.empty()) {
        errors.push_back({scene.file, "", "not a .scene.json file: no place for its cache"});
        return CacheWrite::Failed;
    }
    NavBakeInput input;
    if (!GatherWalkable(scene, input, errors)) return CacheWrite::Failed;
    std::error_code ec;
    // `remove` returns true only if a file was there to delete, which tells Removed from NoMesh.
    // The error_code form keeps it from throwing.
    if (input.indices.empty()) { // nothing marked: no file, so none goes stale
        return std::filesystem::remove(file, ec) ? CacheWrite::Removed : CacheWrite::NoMesh;
    }
    // Always a fresh bake: the file being refreshed is never its own source.
    navcache::Tile tile;
    std::string error;
    // Calls BakeTile directly, past both the memo and the file, so an earlier result cannot be
    // written back as a new one.
    if (!BakeTile(input, tile.data, tile.polyCount, error)) {
        errors.push_back({scene.file, "/objects", "the navigation mesh does not build: " + error});
        return CacheWrite::Failed;
    }
    // The input's hash goes in with the tile, and BakeOrRead passes the same hash when loading to
    // tell whether the file still fits the scene.
    const std::string bytes = navcache::Encode(navcache::InputHash(input), tile);
    {
        // An identical file is left untouched. The inner scope closes the stream before Save
        // writes to the same path, which some platforms would otherwise refuse.
        std::ifstream in(file, std::ios::binary);
        if (in && std::string(std::istreambuf_iterator<char>(in), {}) == bytes)
            return CacheWrite::UpToDate;
    }
    if (!navcache::Save(file, bytes, error)) {
        errors.push_back({file.string(), "", error});
        return CacheWrite::Failed;
    }
    return CacheWrite::Written;
}

} // namespace sneak
