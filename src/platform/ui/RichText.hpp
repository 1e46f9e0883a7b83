#pragma once

#include "platform/ui/Text.hpp"

#include <string>
#include <vector>

namespace sneak {

// A stretch of a rich-text label drawn in one style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    Vec3 color{1, 1, 1};
    float fontSize = 24;
};

// A label whose text carries inline markup: <b>, <i>, <color=#RRGGBB> or
// <color=NAME> (white, black, red, green, blue, yellow, orange, grey), <size=N>, each
// closed by its </tag>. Anything that is not such a tag is shown as written, so a stray
// "<" in a message never eats text. Same text API as a plain label; a reference to a
// plain label accepts a rich one, not the other way round.
class RichText : public Text {
public:
    // The text split into styled runs; parsed again only after the text changed.
    const std::vector<TextRun>& Runs() const;
    // The text without its markup.
    std::string PlainText() const;

    static void Reflect(TypeBuilder<RichText>&) {}

private:
    void Parse() const;
    mutable std::string parsedText_;
    mutable float parsedSize_ = -1;
    mutable Vec3 parsedColor_{-1, -1, -1};
    mutable std::vector<TextRun> runs_;
};

} // namespace sneak
