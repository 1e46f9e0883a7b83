/*
 * Turns a sound clip's name into a caption through a fixed word table, where the first entry found
 * anywhere in the name decides.
 */
#include "client/Captions.hpp"

namespace sneak::client {

const char* CaptionFor(std::string_view clip) {
    struct Entry {
        std::string_view word;
        const char* caption;
    };
    static constexpr Entry kEntries[] = {
        {"zombie", "[The zombies groan]"},
        {"laugh", "[The owner laughs]"},
        {"yell", "[The owner shouts: he has seen you!]"},
        {"alert", "[The owner is alerted!]"},
        {"door", "[A door opens or closes]"},
        {"drawer", "[A drawer slides]"},
        {"slap", "[Slap!]"},
        {"hit", "[Slap!]"},
        {"break", "[Something breaks]"},
        {"smash", "[Something smashes]"},
        {"scream", "[A scream]"},
        {"cry", "[Someone cries]"},
        {"footstep", "[Footsteps]"},
        {"level_complete", "[A cheerful jingle]"},
        {"level_fail", "[A sad jingle]"},
    };
    // Table order settles names holding two words: "door_break" gets the door caption, since door
    // stands before break. Case counts, so "Door" matches nothing.
    for (const Entry& e : kEntries)
        if (clip.find(e.word) != std::string_view::npos) return e.caption;
    return nullptr;
}

} // namespace sneak::client
