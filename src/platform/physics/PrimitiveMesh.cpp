#include "platform/physics/PrimitiveMesh.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Every primitive is convex around its centre, so outward winding can be fixed per face.
void AddTriangle(std::vector<Vec3>& verts, std::vector<int>& indices, int a, int b, int c,
                 Vec3 center) {
    Vec3 pa = verts[size_t(a)], pb = verts[size_t(b)], pc = verts[size_t(c)];
    Vec3 n = Cross(pb - pa, pc - pa);
    if (n.LengthSquared() < 1e-20f) return; // degenerate (a pole)
    if (Dot(n, (pa + pb + pc) / 3.0f - center) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

void AppendBox(Vec3 size, Vec3 center, std::vector<Vec3>& verts, std::vector<int>& indices) {
    int base = int(verts.size());
    Vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i)
        verts.push_back(center + Vec3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Corner bits: x = 1, y = 2, z = 4. Two triangles per face.
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                    {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : faces) {
        AddTriangle(verts, indices, base + f[0], base + f[1], base + f[2], center);
        AddTriangle(verts, indices, base + f[0], base + f[2], base + f[3], center);
    }
}

// Rings of points from bottom to top joined into a closed surface. Each ring is a
// circle of `segments` points at a height with a radius; a zero radius is a pole.
void AppendRings(const std::vector<std::pair<float, float>>& rings, int segments, Vec3 center,
                 std::vector<Vec3>& verts, std::vector<int>& indices) {
    int base = int(verts.size());
    for (auto [y, r] : rings)
        for (int s = 0; s < segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            verts.push_back(center + Vec3{r * std::cos(a), y, r * std::sin(a)});
        }
    auto at = [&](size_t ring, int s) { return base + int(ring) * segments + (s % segments); };
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (int s = 0; s < segments; ++s) {
            AddTriangle(verts, indices, at(i, s), at(i, s + 1), at(i + 1, s + 1), center);
            AddTriangle(verts, indices, at(i, s), at(i + 1, s + 1), at(i + 1, s), center);
        }
    // Flat caps where the end rings are not poles.
    for (size_t end : {size_t(0), rings.size() - 1})
        if (rings[end].second > 0)
            for (int s = 1; s + 1 < segments; ++s)
                AddTriangle(verts, indices, at(end, 0), at(end, s), at(end, s + 1), center);
}

} // namespace

void AppendPrimitiveTriangles(MeshShape shape, Vec3 size, Vec3 center, std::vector<Vec3>& verts,
                              std::vector<int>& indices, int segments) {
    segments = std::max(segments, 6);
    float r = std::fabs(size.x) * 0.5f;
    float h = std::fabs(size.y);
    std::vector<std::pair<float, float>> rings;
    switch (shape) {
    case MeshShape::Box:
        AppendBox(size, center, verts, indices);
        return;
    case MeshShape::Cylinder:
        rings = {{-h * 0.5f, r}, {h * 0.5f, r}};
        break;
    case MeshShape::Sphere: {
        int stacks = segments / 2;
        for (int i = 0; i <= stacks; ++i) {
            float phi = -kPi / 2 + kPi * float(i) / float(stacks);
            rings.push_back({r * std::sin(phi), i == 0 || i == stacks ? 0 : r * std::cos(phi)});
        }
        break;
    }
    case MeshShape::Capsule: {
        float half = std::max(h * 0.5f - r, 0.0f); // half length of the straight part
        int stacks = std::max(segments / 4, 2);
        for (int i = 0; i <= stacks; ++i) { // bottom cap, pole first
            float phi = -kPi / 2 + (kPi / 2) * float(i) / float(stacks);
            rings.push_back({-half + r * std::sin(phi), i == 0 ? 0 : r * std::cos(phi)});
        }
        for (int i = 0; i <= stacks; ++i) { // top cap, equator first
            float phi = (kPi / 2) * float(i) / float(stacks);
            rings.push_back({half + r * std::sin(phi), i == stacks ? 0 : r * std::cos(phi)});
        }
        break;
    }
    }
    AppendRings(rings, segments, center, verts, indices);
}

} // namespace sneak
