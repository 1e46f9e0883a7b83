#pragma once

#include "platform/render/Texture.hpp"

namespace sneak {

// How a renderer's surface looks. Each renderer holds its own material, so changing
// one renderer's texture never shows on another, even one made from the same prefab.
struct Material {
    const Texture* mainTexture = nullptr; // none: the mesh's colour alone
};

// Data form: { "mainTexture": "texture:water" }.
template <>
struct FieldTraits<Material> {
    static const char* Kind() { return "material"; }
    static bool Load(Material& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const Material& v, std::string& out);
};

} // namespace sneak
