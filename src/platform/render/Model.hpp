#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/reflect/DataError.hpp"
#include "platform/reflect/FieldTraits.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sneak {

enum class ModelPartKind : uint8_t {
    Box,
    RoundedBox,
    Cylinder,
    Cone,
    Sphere,
    Capsule,
    Torus,
    Extrusion,
    Lathe
};

template <>
struct EnumNames<ModelPartKind> {
    static constexpr std::array names = {"box",     "roundedBox", "cylinder",  "cone", "sphere",
                                         "capsule", "torus",      "extrusion", "lathe"};
};

// One piece of a model, placed in the model's own space. Round kinds stand on y: `size`
// x and z are their diameters, y their height; a torus lies flat, x and z its outer
// diameter and y its tube's. An extrusion pushes its outline (x, y points, one simple
// polygon) along z by size z; a lathe turns its profile (radius, height points) about y.
struct ModelPart {
    ModelPartKind kind = ModelPartKind::Box;
    Vec3 size = Vec3::One();
    Vec3 position;
    Vec3 rotation;        // Euler degrees
    Vec3 color{1, 1, 1};  // used when `tinted` is false
    bool tinted = false;  // no colour of its own: it takes the mesh's colour
    float radius = 0.05f; // a rounded box's edges
    int segments = 12;    // around a round part
    std::vector<std::array<float, 2>> points;
};

// A piece of furniture or an item built from parts; scene data names it on a mesh
// ("model": "sofa"), which stretches the model's `size` to its own. Geometry is made by
// whoever draws it, so a world that never draws pays only for this description.
struct Model {
    std::string name;
    Vec3 size = Vec3::One();
    std::vector<ModelPart> parts;
};

// Every model of the models folder of the asset folder, one file a model named by its
// file: models/sofa.json is "sofa".
//   { "size": [2, 0.9, 0.9],
//     "parts": [ { "kind": "roundedBox", "size": [2, 0.4, 0.9], "position": [0, -0.25, 0],
//                  "radius": 0.08 }, ... ] }
class ModelBank {
public:
    static constexpr const char* kFolder = "models";

    bool Load(const std::filesystem::path& assetDir, DataErrors& errors);
    const Model* Find(std::string_view name) const;
    size_t Size() const { return models_.size(); }

private:
    std::vector<std::unique_ptr<Model>> models_; // never move once loaded
};

// Scene data names a model by its name; null or "" leaves the field empty.
template <>
struct FieldTraits<const Model*> {
    static const char* Kind() { return "model"; }
    static bool Load(const Model*& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const Model* v, std::string& out);
};

} // namespace sneak
