#pragma once

#include "platform/math/Quat.hpp"
#include "platform/math/Vec3.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/Model.hpp"

#include <cstdint>
#include <vector>

namespace sneak::client {

// One vertex as the renderer uploads it. Texture coordinates are in metres of the
// shape, so a pattern keeps its size on any piece. Colour alpha 0 means "the mesh's
// colour" and 255 "this colour".
struct KitVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t color[4];
};

// Indexed triangles, counter-clockwise seen from outside, with normals and UVs.
struct KitMesh {
    std::vector<KitVertex> vertices;
    std::vector<uint32_t> indices;
    Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f}; // bounds

    void Clear();
    uint32_t Add(Vec3 p, Vec3 n, float u, float v);
    // A triangle, turned round if it does not face along `outward`.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward);
    // Sets the colour of every vertex from `first` on (`tinted`: the mesh's own).
    void Paint(size_t first, Vec3 color, bool tinted);
    // Moves, turns and stretches the vertices from `first` on.
    void Place(size_t first, Vec3 scale, Quat rotation, Vec3 offset);
};

// The pieces of the kit, each centred on the origin with `size` its bounding box.
void AddBox(KitMesh& m, Vec3 size);
void AddRoundedBox(KitMesh& m, Vec3 size, float radius);
// A profile of (radius, height) points turned about y; `smooth` shades across its
// points instead of one flat band a segment.
void AddLathe(KitMesh& m, const std::vector<std::array<float, 2>>& profile, int segments,
              bool smooth);
void AddCylinder(KitMesh& m, Vec3 size, int segments);
void AddCone(KitMesh& m, Vec3 size, int segments);
void AddSphere(KitMesh& m, Vec3 size, int segments);
void AddCapsule(KitMesh& m, Vec3 size, int segments);
void AddTorus(KitMesh& m, Vec3 size, int segments);
// A simple polygon in x, y pushed along z by `depth`.
void AddExtrusion(KitMesh& m, const std::vector<std::array<float, 2>>& outline, float depth);

// The triangles of a mesh component: its primitive, or its model stretched to its size.
void BuildMesh(KitMesh& out, const Mesh& mesh);
void BuildModel(KitMesh& out, const Model& model, Vec3 size, Vec3 center);

} // namespace sneak::client
