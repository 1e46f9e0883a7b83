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
    // A picture of a touch control (a thumb stick): a front end shows it, and lets it
    // catch the pointer, only while the touch controls are shown.
    bool touchOnly = false;

    const std::string& Sprite() const { return sprite; }
    void SetSprite(std::string name) { sprite = std::move(name); }

    static void Reflect(TypeBuilder<Image>& t) {
        t.Field("sprite", &Image::sprite)
            .Field("color", &Image::color)
            .Field("alpha", &Image::alpha)
            .Field("touchOnly", &Image::touchOnly);
        t.Op("SetSprite", &Image::SetSprite).Op("SetEnabled", &Image::SetEnabled);
    }
};

} // namespace sneak
