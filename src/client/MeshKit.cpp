/*
 * Builds triangle meshes with normals, texture coordinates and colours from simple shapes, for
 * single meshes and for models made of parts. The round shapes are profiles spun by AddLathe,
 * while boxes and extrusions lay out their own faces, and both feed KitMesh::Add and Triangle.
 * Every shape appends to the mesh, so a caller notes the vertex count beforehand and passes it to
 * Paint and Place, which work from there to the end. Bounds are written only by Clear, Place and
 * BuildModel, so a shape counts towards them once it has been placed.
 */
#include "client/MeshKit.hpp"

#include <algorithm>
#include <cmath>

namespace sneak::client {

namespace {
constexpr float kPi = 3.14159265358979f;
} // namespace

// The bounds start inside out, so the first point placed sets both min and max.
void KitMesh::Clear() {
    vertices.clear();
    indices.clear();
    min = {1e30f, 1e30f, 1e30f};
    max = {-1e30f, -1e30f, -1e30f};
}

// Starts white with colour alpha 0, the same state Paint gives a tinted part. The bounds are left
// alone.
uint32_t KitMesh::Add(Vec3 p, Vec3 n, float u, float v) {
    vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}, {255, 255, 255, 0}});
    return uint32_t(vertices.size() - 1);
}

// Callers need not care about corner order: b and c are swapped when the face looks away from
// outward, so every stored triangle winds counter-clockwise seen from that side.
void KitMesh::Triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    auto pos = [&](uint32_t i) {
        const float* p = vertices[i].position;
        return Vec3{p[0], p[1], p[2]};
    };
    Vec3 n = Cross(pos(b) - pos(a), pos(c) - pos(a));
    if (Dot(n, n) < 1e-20f) return; // degenerate: a pole's sliver
    if (Dot(n, outward) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

// Covers everything from first to the end, so it has to run before the next part is appended. The
// alpha byte tells the two kinds apart: 0 with white for tinted, 255 for a part that carries its
// own colour.
void KitMesh::Paint(size_t first, Vec3 color, bool tinted) {
    // Rounds to the nearest byte: 0.5 becomes 128, and values outside 0 to 1 are held at the ends.
    auto byte = [](float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255 + 0.5f); };
    for (size_t i = first; i < vertices.size(); ++i) {
        uint8_t* c = vertices[i].color;
        if (tinted) {
            c[0] = c[1] = c[2] = 255;
            c[3] = 0;
        } else {
            c[0] = byte(color.x);
            c[1] = byte(color.y);
            c[2] = byte(color.z);
            c[3] = 255;
        }
    }
}

// Scales, then rotates, then moves the vertices from first on. The bounds only widen here, so the
// positions of an earlier pass still count until someone resets them. Indices stay as they are,
// which means a mirroring scale would leave the triangles wound the wrong way.
void KitMesh::Place(size_t first, Vec3 scale, Quat rotation, Vec3 offset) {
    // A flattened axis has no inverse, so it gets 0 and drops out of the normal; a normal left
    // without length becomes Up below.
    Vec3 inv{scale.x != 0 ? 1 / scale.x : 0, scale.y != 0 ? 1 / scale.y : 0,
             scale.z != 0 ? 1 / scale.z : 0};
    for (size_t i = first; i < vertices.size(); ++i) {
        KitVertex& v = vertices[i];
        Vec3 p{v.position[0] * scale.x, v.position[1] * scale.y, v.position[2] * scale.z};
        p = rotation * p + offset;
        // Normals stretch by the inverse scale.
        Vec3 n{v.normal[0] * inv.x, v.normal[1] * inv.y, v.normal[2] * inv.z};
        n = rotation * n;
        float len = n.Length();
        n = len > 0 ? n / len : Vec3::Up();
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
}

void AddRoundedBox(KitMesh& m, Vec3 size, float radius) {
    Vec3 h = size * 0.5f;
    // The radius cannot exceed the smallest half extent: a box of 2 by 1 by 4 with radius 0.8 is
    // rounded by 0.5.
    float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    Vec3 inner = h - Vec3{r, r, r};
    // Each face is a grid whose points are pushed out from the inner box by r: flat in
    // the middle, rounded at the rim. A plain box needs one cell a face.
    const int n = r > 0 ? 6 : 1;
    const Vec3 axes[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
    // Each of the six faces gets its own vertices, which is what keeps the edges of a plain box
    // sharp.
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            Vec3 normal = axes[axis] * float(sign);
            Vec3 du = axes[(axis + 1) % 3], dv = axes[(axis + 2) % 3];
            uint32_t base = uint32_t(m.vertices.size());
            for (int j = 0; j <= n; ++j)
                for (int i = 0; i <= n; ++i) {
                    // Grid points bunch at the rim, where the curve is.
                    auto t = [&](int k) {
                        if (r <= 0) return float(k) / float(n) * 2 - 1;
                        static const float at[7] = {-1, -0.97f, -0.88f, 0, 0.88f, 0.97f, 1};
                        return at[k];
                    };
                    // The point on the sharp box: half the extent out along the normal, and t from
                    // -1 to 1 across the other two axes.
                    Vec3 p = normal * Dot(h, Vec3{std::fabs(normal.x), std::fabs(normal.y),
                                                  std::fabs(normal.z)}) +
                             du * (t(i) * Dot(h, du)) + dv * (t(j) * Dot(h, dv));
                    // The nearest point of the inner box. In the middle of a face p lies exactly r
                    // from it and does not move; at a corner the distance is r times the square
                    // root of 3, and p is pulled back to r, which rounds it.
                    Vec3 c{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                           std::clamp(p.z, -inner.z, inner.z)};
                    Vec3 d = p - c;
                    float len = d.Length();
                    Vec3 nn = r > 0 && len > 1e-6f ? d / len : normal;
                    Vec3 q = r > 0 ? c + nn * r : p;
                    // Texture coordinates are distances in the shape's units instead of 0 to 1, so
                    // a pattern keeps its scale on boxes of different sizes.
                    m.Add(q, nn, Dot(q, du), Dot(q, dv));
                }
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    // Rows hold n + 1 points, so a + n + 1 is the next row's neighbour. With n = 6
                    // the first cell has the corners 0, 1, 8 and 7.
                    uint32_t a = base + uint32_t(j * (n + 1) + i);
                    m.Triangle(a, a + 1, a + uint32_t(n) + 2, normal);
                    m.Triangle(a, a + uint32_t(n) + 2, a + uint32_t(n) + 1, normal);
                }
        }
}

void AddBox(KitMesh& m, Vec3 size) {
    AddRoundedBox(m, size, 0);
}

// Spins a profile of (radius, height) points around the y axis. The solid must lie to the left of
// the profile's direction, which for an outer wall means running upwards, or the normals point
// inwards. Each band between two points has its own two rings of vertices, so neighbouring bands
// can meet at a hard edge.
void AddLathe(KitMesh& m, const std::vector<std::array<float, 2>>& profile, int segments,
              bool smooth) {
    segments = std::clamp(segments, 3, 64);
    const size_t count = profile.size();
    if (count < 2) return;
    // The profile's normal in the (radius, height) plane: per band, or averaged per point.
    auto bandNormal = [&](size_t i) {
        float dr = profile[i + 1][0] - profile[i][0], dy = profile[i + 1][1] - profile[i][1];
        float len = std::sqrt(dr * dr + dy * dy);
        return len > 0 ? std::array<float, 2>{dy / len, -dr / len} : std::array<float, 2>{1, 0};
    };
    float along = 0;
    for (size_t i = 0; i + 1 < count; ++i) {
        std::array<float, 2> n0 = bandNormal(i), n1 = n0;
        if (smooth) {
            // The first and last points have a band on one side only and take its normal alone.
            // Where two opposite normals cancel out, the lower band's is used.
            auto avg = [&](size_t p) {
                std::array<float, 2> a = p > 0 ? bandNormal(p - 1) : bandNormal(p);
                std::array<float, 2> b = p + 1 < count ? bandNormal(std::min(p, count - 2)) : a;
                float x = a[0] + b[0], y = a[1] + b[1], l = std::sqrt(x * x + y * y);
                return l > 0 ? std::array<float, 2>{x / l, y / l} : a;
            };
            n0 = avg(i);
            n1 = avg(i + 1);
        }
        float bandLen =
            std::hypot(profile[i + 1][0] - profile[i][0], profile[i + 1][1] - profile[i][1]);
        uint32_t base = uint32_t(m.vertices.size());
        // Runs one step past the last segment: the closing column repeats the first one's
        // position, so the texture runs on to the end of the turn instead of jumping back.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            float c = std::cos(a), sn = std::sin(a);
            for (int k = 0; k < 2; ++k) {
                const auto& p = profile[i + size_t(k)];
                const auto& n = k ? n1 : n0;
                // The texture runs by arc length. The radius counts as at least 0.05 here, so it
                // does not shrink to nothing at a pole.
                float around = std::max(p[0], 0.05f) * a;
                m.Add({p[0] * c, p[1], p[0] * sn}, {n[0] * c, n[1], n[0] * sn}, around,
                      along + (k ? bandLen : 0));
            }
        }
        along += bandLen;
        for (int s = 0; s < segments; ++s) {
            // Each column adds a lower and an upper vertex, so a + 1 lies above a, and a + 2
            // starts the next column. Where a ring has radius zero, Triangle drops the half that
            // collapses.
            uint32_t a = base + uint32_t(s * 2);
            float mid = 2 * kPi * (float(s) + 0.5f) / float(segments);
            Vec3 out{std::cos(mid) * n0[0], n0[1], std::sin(mid) * n0[0]};
            if (Dot(out, out) < 1e-6f) out = Vec3::Up();
            m.Triangle(a, a + 2, a + 3, out);
            m.Triangle(a, a + 3, a + 1, out);
        }
    }
}

void AddCylinder(KitMesh& m, Vec3 size, int segments) {
    size_t first = m.vertices.size();
    // From the axis out, up the wall and back to the axis, so the ends are closed; unsmoothed, so
    // the rims stay sharp. Place then stretches this unit shape to size, while the texture
    // coordinates remain those of the unit shape.
    AddLathe(m, {{0, -0.5f}, {1, -0.5f}, {1, 0.5f}, {0, 0.5f}}, segments, false);
    m.Place(first, {size.x * 0.5f, size.y, size.z * 0.5f}, Quat::Identity(), {});
}

void AddCone(KitMesh& m, Vec3 size, int segments) {
    size_t first = m.vertices.size();
    AddLathe(m, {{0, -0.5f}, {1, -0.5f}, {0, 0.5f}}, segments, false);
    m.Place(first, {size.x * 0.5f, size.y, size.z * 0.5f}, Quat::Identity(), {});
}

// A sphere of diameter 1, stretched by size, so unequal extents give an ellipsoid. The poles are
// set to radius 0 outright, because the cosine of a rounded pi / 2 is not quite zero.
void AddSphere(KitMesh& m, Vec3 size, int segments) {
    std::vector<std::array<float, 2>> profile;
    int stacks = std::max(segments / 2, 3);
    for (int i = 0; i <= stacks; ++i) {
        float phi = -kPi / 2 + kPi * float(i) / float(stacks);
        profile.push_back({i == 0 || i == stacks ? 0 : 0.5f * std::cos(phi), 0.5f * std::sin(phi)});
    }
    size_t first = m.vertices.size();
    AddLathe(m, profile, segments, true);
    m.Place(first, size, Quat::Identity(), {});
}

void AddCapsule(KitMesh& m, Vec3 size, int segments) {
    // The height includes both caps: 1 wide and 2 high gives r 0.5 and half 0.5, with the top at
    // 1. When the height is less than the width, half is 0 and the result is a sphere as wide as
    // size.x.
    float r = size.x * 0.5f, half = std::max(size.y * 0.5f - r, 0.0f);
    std::vector<std::array<float, 2>> profile;
    int stacks = std::max(segments / 4, 2);
    for (int i = 0; i <= stacks; ++i) {
        float phi = -kPi / 2 + (kPi / 2) * float(i) / float(stacks);
        profile.push_back({i == 0 ? 0 : r * std::cos(phi), -half + r * std::sin(phi)});
    }
    // The lower cap ends and the upper one starts at full radius, so the band between those two
    // points is the straight wall.
    for (int i = 0; i <= stacks; ++i) {
        float phi = (kPi / 2) * float(i) / float(stacks);
        profile.push_back({i == stacks ? 0 : r * std::cos(phi), half + r * std::sin(phi)});
    }
    size_t first = m.vertices.size();
    AddLathe(m, profile, segments, true);
    // The profile is round at the width of size.x; the depth comes from squeezing or stretching z
    // afterwards.
    m.Place(first, {1, 1, size.x > 0 ? size.z / size.x : 1}, Quat::Identity(), {});
}

void AddTorus(KitMesh& m, Vec3 size, int segments) {
    float tube = size.y * 0.5f;
    // size.x is the outer width and size.y the thickness: 1 and 0.2 give a tube of 0.1 on a ring
    // of 0.4, reaching 0.5.
    float ring = std::max(size.x * 0.5f - tube, 0.0f);
    std::vector<std::array<float, 2>> profile;
    const int around = std::max(segments / 2, 6);
    for (int i = 0; i <= around; ++i) {
        float a = -kPi + 2 * kPi * float(i) / float(around); // inner side first
        profile.push_back({ring + tube * std::cos(a), tube * std::sin(a)});
    }
    size_t first = m.vertices.size();
    AddLathe(m, profile, segments, true);
    m.Place(first, {1, 1, size.x > 0 ? size.z / size.x : 1}, Quat::Identity(), {});
}

namespace {

// The shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. A unit
// square gives 1 or -1.
float Area(const std::vector<std::array<float, 2>>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& u = p[i];
        const auto& v = p[(i + 1) % p.size()];
        a += u[0] * v[1] - v[0] * u[1];
    }
    return a * 0.5f;
}

// Holds for a counter-clockwise triangle. A point on an edge counts as inside, so a corner that
// merely touches an ear still blocks it.
bool Inside(const std::array<float, 2>& p, const std::array<float, 2>& a,
            const std::array<float, 2>& b, const std::array<float, 2>& c) {
    auto side = [](const auto& o, const auto& u, const auto& v) {
        return (u[0] - o[0]) * (v[1] - o[1]) - (u[1] - o[1]) * (v[0] - o[0]);
    };
    return side(a, b, p) >= 0 && side(b, c, p) >= 0 && side(c, a, p) >= 0;
}

// Ear clipping of a simple polygon wound counter-clockwise: index triples.
std::vector<int> Triangulate(const std::vector<std::array<float, 2>>& p) {
    std::vector<int> left(p.size()), out;
    for (size_t i = 0; i < p.size(); ++i)
        left[i] = int(i);
    size_t guard = 0;
    // Each round cuts one ear off and starts over, or gives up. For a square, corner 0 goes first
    // as {3, 0, 1}, and the remaining {1, 2, 3} is added after the loop.
    while (left.size() > 3 && guard++ < p.size() * p.size()) {
        bool clipped = false;
        for (size_t i = 0; i < left.size(); ++i) {
            int a = left[(i + left.size() - 1) % left.size()], b = left[i],
                c = left[(i + 1) % left.size()];
            const auto &pa = p[size_t(a)], &pb = p[size_t(b)], &pc = p[size_t(c)];
            float cross = (pb[0] - pa[0]) * (pc[1] - pa[1]) - (pb[1] - pa[1]) * (pc[0] - pa[0]);
            if (cross <= 0) continue; // a reflex corner
            bool ear = true;
            for (int o : left)
                if (o != a && o != b && o != c && Inside(p[size_t(o)], pa, pb, pc)) {
                    ear = false;
                    break;
                }
            if (!ear) continue;
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break; // not simple: what is left stays open
    }
    if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

} // namespace

void AddExtrusion(KitMesh& m, const std::vector<std::array<float, 2>>& outline, float depth) {
    if (outline.size() < 3) return;
    std::vector<std::array<float, 2>> p = outline;
    // Triangulate and the wall normals below both count on a counter-clockwise outline.
    if (Area(p) < 0) std::reverse(p.begin(), p.end());
    float hz = depth * 0.5f;
    std::vector<int> tris = Triangulate(p);
    // Both caps use the same index triples; for the back one, Triangle turns them round to face
    // along -z.
    for (float side : {-1.0f, 1.0f}) {
        Vec3 n{0, 0, side};
        uint32_t base = uint32_t(m.vertices.size());
        for (const auto& q : p)
            m.Add({q[0], q[1], hz * side}, n, q[0], q[1]);
        for (size_t i = 0; i + 2 < tris.size(); i += 3)
            m.Triangle(base + uint32_t(tris[i]), base + uint32_t(tris[i + 1]),
                       base + uint32_t(tris[i + 2]), n);
    }
    float along = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        float dx = b[0] - a[0], dy = b[1] - a[1], len = std::sqrt(dx * dx + dy * dy);
        // Skips repeated points, such as an outline that ends on its first point, which have no
        // direction for a normal.
        if (len <= 0) continue;
        Vec3 n{dy / len, -dx / len, 0}; // outward for a counter-clockwise outline
        uint32_t v0 = m.Add({a[0], a[1], -hz}, n, along, -hz);
        uint32_t v1 = m.Add({b[0], b[1], -hz}, n, along + len, -hz);
        uint32_t v2 = m.Add({b[0], b[1], hz}, n, along + len, hz);
        uint32_t v3 = m.Add({a[0], a[1], hz}, n, along, hz);
        m.Triangle(v0, v1, v2, n);
        m.Triangle(v0, v2, v3, n);
        along += len;
    }
}

namespace {

// The part is built around its own origin, painted, then turned and moved into the model. Not
// every kind reads size: an extrusion takes only its depth from it, and a lathe takes its shape
// from points alone.
void AddPart(KitMesh& m, const ModelPart& part) {
    size_t first = m.vertices.size();
    switch (part.kind) {
    case ModelPartKind::Box:
        AddBox(m, part.size);
        break;
    case ModelPartKind::RoundedBox:
        AddRoundedBox(m, part.size, part.radius);
        break;
    case ModelPartKind::Cylinder:
        AddCylinder(m, part.size, part.segments);
        break;
    case ModelPartKind::Cone:
        AddCone(m, part.size, part.segments);
        break;
    case ModelPartKind::Sphere:
        AddSphere(m, part.size, part.segments);
        break;
    case ModelPartKind::Capsule:
        AddCapsule(m, part.size, part.segments);
        break;
    case ModelPartKind::Torus:
        AddTorus(m, part.size, part.segments);
        break;
    case ModelPartKind::Extrusion:
        AddExtrusion(m, part.points, part.size.z);
        break;
    case ModelPartKind::Lathe:
        AddLathe(m, part.points, part.segments, true);
        break;
    }
    m.Paint(first, part.color, part.tinted);
    m.Place(first, Vec3::One(), Quat::Euler(part.rotation), part.position);
}

} // namespace

void BuildModel(KitMesh& out, const Model& model, Vec3 size, Vec3 center) {
    out.Clear();
    for (const ModelPart& part : model.parts)
        AddPart(out, part);
    // Fits the model's nominal size to the one asked for: 2 wide in a mesh 4 wide doubles x. Every
    // component of model.size must be non-zero.
    Vec3 stretch{size.x / model.size.x, size.y / model.size.y, size.z / model.size.z};
    // Placing the parts has already recorded bounds at the unstretched size. As Place only widens
    // them, they start afresh before the final pass.
    out.min = {1e30f, 1e30f, 1e30f};
    out.max = {-1e30f, -1e30f, -1e30f};
    out.Place(0, stretch, Quat::Identity(), center);
}

// A model takes precedence over the shape, which is then not looked at.
void BuildMesh(KitMesh& out, const Mesh& mesh) {
    if (mesh.model) {
        BuildModel(out, *mesh.model, mesh.size, mesh.center);
        return;
    }
    out.Clear();
    // The box builder clamps its radius between 0 and half the smallest extent, a range that a
    // negative size would turn upside down.
    Vec3 s{std::fabs(mesh.size.x), std::fabs(mesh.size.y), std::fabs(mesh.size.z)};
    switch (mesh.shape) {
    case MeshShape::Box:
        AddBox(out, s);
        break;
    case MeshShape::Sphere:
        // Only the x extent counts for a sphere; capsules and cylinders take x for their depth as
        // well.
        AddSphere(out, {s.x, s.x, s.x}, 20);
        break;
    case MeshShape::Capsule:
        AddCapsule(out, {s.x, s.y, s.x}, 20);
        break;
    case MeshShape::Cylinder:
        AddCylinder(out, {s.x, s.y, s.x}, 20);
        break;
    }
    // Moves the shape to its centre. AddBox does no placing of its own, so this pass is also what
    // gives a box its bounds.
    out.Place(0, Vec3::One(), Quat::Identity(), mesh.center);
}

} // namespace sneak::client
