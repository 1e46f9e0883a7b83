/*
 * Reads a material from data and prints one as text.
 */
#include "platform/render/Material.hpp"

#include "platform/reflect/DataRecord.hpp"

namespace sneak {

bool FieldTraits<Material>::Load(Material& out, const nlohmann::json& j, LoadContext& ctx) {
    DataRecord r(j, ctx, "a material");
    // Filled apart from `out`, so a failed load leaves the caller's material unchanged.
    Material m;
    r.Read("mainTexture", m.mainTexture);
    if (!r.Finish()) return false;
    out = m;
    return true;
}

void FieldTraits<Material>::Format(const Material& v, std::string& out) {
    out += "{mainTexture: ";
    FieldTraits<const Texture*>::Format(v.mainTexture, out);
    out += "}";
}

} // namespace sneak
