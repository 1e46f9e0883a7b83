/*
 * Loads the named textures from a single list file and resolves references to them in scene data.
 * TextureBank::Load builds the new list on the side and swaps it in only when no error was added,
 * so a bad file leaves the bank as it was. Loaded fields keep plain pointers into the bank, which
 * owns the textures.
 */
#include "platform/render/Texture.hpp"

#include "platform/object/Services.hpp"
#include "platform/reflect/AssetReference.hpp"
#include "platform/reflect/DataRecord.hpp"
#include "platform/reflect/JsonFile.hpp"

namespace sneak {

bool TextureBank::Load(const std::filesystem::path& assetDir, DataErrors& errors) {
    const std::filesystem::path file = assetDir / kFile;
    // Errors already in the list do not count against this load.
    const size_t before = errors.size();
    nlohmann::json doc;
    if (!ReadJsonFile(file, "texture list", doc, errors)) return false;
    LoadContext ctx(file.string(), errors);
    DataRecord r(doc, ctx, "a texture list");
    std::vector<std::unique_ptr<Texture>> textures;
    if (const auto* list = r.Take("textures", true)) {
        auto s = ctx.Push("textures");
        if (!list->is_object()) {
            ctx.Fail("expected an object of textures by name");
        } else {
            for (const auto& [name, def] : list->items()) {
                auto t = ctx.Push(name);
                auto tex = std::make_unique<Texture>();
                tex->name = name;
                DataRecord tr(def, ctx, "a texture");
                tr.Read("color", tex->color, true);
                tr.Read("secondColor", tex->secondColor);
                tr.Read("pattern", tex->pattern);
                // Zero is refused as well as negative numbers; the check is skipped when no scale
                // was read.
                if (tr.Read("scale", tex->scale) && tex->scale <= 0) {
                    auto k = ctx.Push("scale");
                    ctx.Fail("a pattern's scale is positive");
                }
                if (tr.Finish()) textures.push_back(std::move(tex));
            }
        }
    }
    r.Finish();
    if (errors.size() != before) return false;
    // The former textures are destroyed here, so pointers to them end with a successful reload.
    textures_ = std::move(textures);
    return true;
}

const Texture* TextureBank::Find(std::string_view name) const {
    for (const auto& t : textures_)
        if (t->name == name) return t.get();
    return nullptr;
}

bool FieldTraits<const Texture*>::Load(const Texture*& out, const nlohmann::json& j,
                                       LoadContext& ctx) {
    // Without services the bank is passed as null, leaving that case to LoadAssetReference.
    return LoadAssetReference(out, j, ctx, "texture",
                              ctx.GetServices() ? ctx.GetServices()->textures : nullptr,
                              "texture list", TextureBank::kFile);
}

void FieldTraits<const Texture*>::Format(const Texture* v, std::string& out) {
    // Printed with the prefix that scene data uses, as in texture:water.
    out += v ? "texture:" + v->name : std::string("null");
}

} // namespace sneak
