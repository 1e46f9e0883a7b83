#pragma once

#include "platform/math/Vec3.hpp"
#include "platform/reflect/DataError.hpp"
#include "platform/reflect/FieldTraits.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sneak {

enum class TexturePattern : uint8_t { Flat, Checker, Stripes, Noise };

template <>
struct EnumNames<TexturePattern> {
    static constexpr std::array names = {"flat", "checker", "stripes", "noise"};
};

// A named picture, made by the renderer from a colour and a pattern; nothing is an
// image file.
struct Texture {
    std::string name;
    Vec3 color{1, 1, 1};
    Vec3 secondColor{0, 0, 0}; // the pattern's other colour
    TexturePattern pattern = TexturePattern::Flat;
    float scale = 1; // pattern repeats per unit
};

// Every texture the scene data may name, from the texture list of the asset folder:
//   { "textures": { "water": { "color": [0.3, 0.5, 0.9] },
//                   "tiles": { "color": [1, 1, 1], "secondColor": [0.2, 0.2, 0.2],
//                              "pattern": "checker", "scale": 4 } } }
class TextureBank {
public:
    static constexpr const char* kFile = "textures.json";

    bool Load(const std::filesystem::path& assetDir, DataErrors& errors);
    const Texture* Find(std::string_view name) const;
    size_t Size() const { return textures_.size(); }

private:
    std::vector<std::unique_ptr<Texture>> textures_; // never move once loaded
};

// Scene data names a texture as "texture:NAME"; null leaves the field empty.
template <>
struct FieldTraits<const Texture*> {
    static const char* Kind() { return "texture"; }
    static bool Load(const Texture*& out, const nlohmann::json& j, LoadContext& ctx);
    static void Format(const Texture* v, std::string& out);
};

} // namespace sneak
