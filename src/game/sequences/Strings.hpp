#pragma once

#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak::game {

// One help sentence that scene wiring hands to the HUD's HelpSentence.
class Strings : public Component {
public:
    std::string helpSentence;

    static void Reflect(TypeBuilder<Strings>& t) {
        t.Field("helpSentence", &Strings::helpSentence);
    }
};

} // namespace sneak::game
