#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak {

// A picture the client draws in the object's rect: a sprite by name, tinted.
// Disabling the component hides it (and it stops catching the pointer).
class Image : public Component {
public:
    std::string sprite;
    Vec3 color{1, 1, 1};
    float alpha = 1;

    const std::string& Sprite() const { return sprite; }
    void SetSprite(std::string name) { sprite = std::move(name); }

    static void Reflect(TypeBuilder<Image>& t) {
        t.Field("sprite", &Image::sprite)
            .Field("color", &Image::color)
            .Field("alpha", &Image::alpha);
        t.Op("SetSprite", &Image::SetSprite).Op("SetEnabled", &Image::SetEnabled);
    }
};

} // namespace sneak
