/*
 * Holds a label's text and base style and registers them as reflected fields with one operation.
 */
#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak {

// A text label the client draws.
class Text : public Component {
public:
    std::string text;
    float fontSize = 24;
    Vec3 color{1, 1, 1};

    const std::string& GetText() const { return text; }
    // Taken by value and moved in, so passing a temporary needs no copy of the characters.
    void SetText(std::string value) { text = std::move(value); }

    static void Reflect(TypeBuilder<Text>& t) {
        t.Field("text", &Text::text)
            .Field("fontSize", &Text::fontSize)
            .Field("color", &Text::color);
        t.Op("SetText", &Text::SetText);
    }
};

} // namespace sneak
