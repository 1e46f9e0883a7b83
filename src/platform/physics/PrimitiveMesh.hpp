#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/render/Mesh.hpp"

#include <vector>

namespace sneak {

// Triangles of a mesh primitive in its object's local space: `size` and `center` as on
// Mesh (box extents; x is the diameter and y the height of the round shapes). Faces
// wind counter-clockwise seen from outside (cross(b - a, c - a) points out). Appends
// to `verts` and `indices` (three per triangle).
void AppendPrimitiveTriangles(MeshShape shape, Vec3 size, Vec3 center, std::vector<Vec3>& verts,
                              std::vector<int>& indices, int segments = 16);

} // namespace sneak
