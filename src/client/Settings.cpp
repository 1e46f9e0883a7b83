/*
 * Loads the player's settings from JSON, checks them, and writes them back. LoadSettings follows a
 * link to the real file, reads and parses it, then hands the object to a Reader that copies each
 * valid field over the defaults and collects the faults as text. Whatever goes wrong ends up in
 * one fault string, and a fault sends the file through MoveAside. SaveSettings writes the same
 * keys, with actions and keys stored by name, and replaces the target as a whole.
 */
#include "client/Settings.hpp"

#include "client/ReplaceFile.hpp"

#include "platform/log/Printable.hpp"
#include "platform/reflect/JsonFile.hpp"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace sneak::client {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// At most this many faults are named; the rest are counted.
constexpr size_t kMaxNamedProblems = 4;
// Settings are a few hundred bytes; anything this large is not ours.
constexpr size_t kMaxSettingsBytes = 64 * 1024;

// A short, escaped view of a value, never recursive: a deep or huge value costs nothing.
std::string Excerpt(const json& v) {
    constexpr size_t kShown = 32;
    switch (v.type()) {
    case json::value_t::object:
        return "an object";
    case json::value_t::array:
        return "a list";
    case json::value_t::string: {
        const std::string& text = v.get_ref<const std::string&>();
        // The cut comes before the escaping, so a 40-byte string gives its first 32 bytes to
        // Printable and then gets the three dots.
        return "\"" + Printable(text.substr(0, kShown)) + (text.size() > kShown ? "...\"" : "\"");
    }
    // From parsed text only null, booleans and numbers get here, so dump() has nothing nested to
    // walk.
    default:
        return Printable(v.dump(), kShown);
    }
}

std::string Quote(std::string_view key) {
    return "\"" + Printable(key, 32) + "\"";
}

// Reads the fields it knows; each bad one is named and the others are kept.
class Reader {
public:
    explicit Reader(const json& j) : j_(j) {}

    // A missing key leaves out as it was, which is how defaults survive. The is_number test must
    // come first, because get<double>() throws on a string or an object.
    void Read(const char* key, float& out, double lo, double hi) {
        const json* v = Find(key);
        if (!v) return;
        // Bounds are compared as written in the file, so the stated ends are accepted.
        if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lo ||
            v->get<double>() > hi) {
            // A stream prints the bounds briefly, "0.001 to 10", where std::to_string would give
            // "0.001000" and "10.000000".
            std::ostringstream s;
            s << Quote(key) << " is a number from " << lo << " to " << hi << ", got "
              << Excerpt(*v);
            return Problem(s.str());
        }
        out = v->get<float>();
    }

    void Read(const char* key, int& out, int lo, int hi) {
        const json* v = Find(key);
        if (!v) return;
        // Going through double lets 60.0 pass as a whole number while 59.5 is refused. The range
        // is settled here too, so the cast to int below cannot overflow.
        if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lo ||
            v->get<double>() > hi || v->get<double>() != std::floor(v->get<double>()))
            return Problem(Quote(key) + " is a whole number from " + std::to_string(lo) + " to " +
                           std::to_string(hi) + ", got " + Excerpt(*v));
        out = int(v->get<double>());
    }

    void Read(const char* key, bool& out) {
        const json* v = Find(key);
        if (!v) return;
        // Numbers are not taken for booleans: 1 is reported, not read as true.
        if (!v->is_boolean()) return Problem(Quote(key) + " is true or false, got " + Excerpt(*v));
        out = v->get<bool>();
    }

    void Read(const char* key, std::array<Key, kControlActionCount>& bindings) {
        const json* b = Find(key);
        if (!b) return;
        if (!b->is_object())
            return Problem(Quote(key) + " is an object of action: key, got " + Excerpt(*b));
        // Entries are judged one by one. An action the object leaves out, or one with a bad key
        // name, keeps the binding it already had.
        for (auto it = b->begin(); it != b->end(); ++it) {
            auto action = EnumFromName<ControlAction>(it.key());
            if (!action) {
                Problem(Quote(key) + " has no action " + Quote(it.key()));
                continue;
            }
            // get<std::string>() would throw on a value that is not a string, so such a value
            // becomes "no key" and is reported below.
            auto k =
                it->is_string() ? EnumFromName<sneak::Key>(it->get<std::string>()) : std::nullopt;
            if (!k) {
                Problem(Quote(key) + "." + Quote(it.key()) + " names no key: " + Excerpt(*it));
                continue;
            }
            bindings[size_t(*action)] = *k;
        }
    }

    void Problem(std::string what) {
        if (problems_.size() < kMaxNamedProblems)
            problems_.push_back(std::move(what));
        else
            ++unnamed_;
    }

    std::string Problems() const {
        std::string out;
        for (const std::string& p : problems_)
            out += (out.empty() ? "" : "; ") + p;
        // unnamed_ grows only once four problems are stored, so this never starts the line. Six
        // faults give four joined by "; " and then "; and 2 more".
        if (unnamed_) out += "; and " + std::to_string(unnamed_) + " more";
        return out;
    }

private:
    // Null means the key is absent. A key whose value is JSON null is still found, so the Read
    // methods report it as the wrong kind.
    const json* Find(const char* key) const {
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

    // Held by reference: the parsed document must outlive the Reader.
    const json& j_;
    std::vector<std::string> problems_;
    size_t unnamed_ = 0;
};

// Where the settings really are: a symbolic link is followed, so the player's link
// stays a link and the file it points at is the one read and replaced.
// Kept for the player to look at, never deleted; a new name every time.
fs::path MoveAside(const fs::path& file) {
    std::error_code ec;
    // The names tried are settings.json.bad, settings.json.bad.2 and so on up to .bad.999. When
    // all are taken the result is an empty path, the same as for a failed rename.
    for (int n = 1; n < 1000; ++n) {
        fs::path aside = file;
        aside += ".bad" + (n == 1 ? std::string() : "." + std::to_string(n));
        // symlink_status looks at the link itself, so even a dangling link counts as a name in
        // use.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(file, aside, ec);
        return ec ? fs::path() : aside;
    }
    return {};
}

} // namespace

fs::path DefaultSettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    // An empty or relative XDG_CONFIG_HOME counts as unset. With no usable HOME either, the
    // system's temporary folder is the base.
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        base = fs::temp_directory_path();
    return base / "sneakhouse" / "settings.json";
}

SettingsLoad LoadSettings(const fs::path& file) {
    SettingsLoad r;
    // The target is what gets read and moved, but messages name the path the caller gave.
    const fs::path target = LinkTarget(file);
    const std::string where = "settings file \"" + Printable(file.string(), 160) + "\"";
    std::error_code ec;
    fs::file_status st = fs::status(target, ec);
    if (st.type() == fs::file_type::not_found) return r;
    if (st.type() != fs::file_type::regular) {
        // Not ours to move: the player (or a tool) put it there.
        r.problem = where + ": " +
                    (st.type() == fs::file_type::directory
                         ? "is a directory, not a file"
                         : "is not a regular file (a FIFO, socket or device)") +
                    "; it was left as it is, using the defaults, and settings are not saved";
        r.unusable = true;
        return r;
    }
    std::string text;
    DataErrors errors;
    json j;
    std::string fault;
    // The first check that fails sets the fault and skips the rest, so an oversized file is never
    // parsed. A false return must come with at least one entry in errors, since front() is taken
    // unchecked.
    if (!ReadDataFile(target, "settings file", text, errors)) {
        fault = errors.front().reason;
    } else if (text.size() > kMaxSettingsBytes) {
        fault = "is " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(kMaxSettingsBytes) + " a settings file may hold";
    } else if (!ParseJson(text, target.string(), j, errors)) {
        const DataError& e = errors.front();
        fault = (e.path.empty() ? "" : Printable(e.path, 64) + ": ") + Printable(e.reason, 120);
    } else if (!j.is_object()) {
        fault = "holds no JSON object";
    }
    bool fieldsKept = false;
    if (fault.empty()) {
        // The fields start at their defaults and are overwritten in place. With {"fieldOfView":
        // 200, "vsync": false}, vsync becomes false, fieldOfView stays 60, and the fault says the
        // number must be from 40 to 110.
        Settings& s = r.settings;
        Reader in(j);
        // These ranges may be wider than the sliders in SettingsWindow: a mouse sensitivity of 5
        // typed into the file is accepted, though the slider stops at 1.
        in.Read("mouseSensitivity", s.controls.mouseSensitivity, 0.001, 10);
        in.Read("stickSensitivity", s.controls.stickSensitivity, 1, 1000);
        in.Read("invertY", s.controls.invertY);
        in.Read("fieldOfView", s.fieldOfView, 40, 110);
        in.Read("masterVolume", s.masterVolume, 0, 1);
        in.Read("musicVolume", s.musicVolume, 0, 1);
        in.Read("effectsVolume", s.effectsVolume, 0, 1);
        in.Read("fullscreen", s.fullscreen);
        in.Read("vsync", s.vsync);
        in.Read("frameCap", s.frameCap, 0, 1000);
        in.Read("captions", s.captions);
        in.Read("uiScale", s.uiScale, 0.5, 3);
        in.Read("simulatedAds", s.simulatedAds);
        in.Read("bindings", s.controls.bindings);
        fault = in.Problems();
        fieldsKept = true;
    }
    if (fault.empty()) return r;
    // Nothing is written in its place here, so after a successful move there is no settings file
    // until SaveSettings next runs.
    r.keptAside = MoveAside(target);
    r.problem = where + ": " + fault + "; " +
                (r.keptAside.empty() ? std::string("it could not be moved aside")
                                     : "kept as \"" + Printable(r.keptAside.string(), 160) + "\"") +
                (fieldsKept ? ", the other settings were used" : ", using the defaults");
    return r;
}

bool SaveSettings(const fs::path& file, const Settings& s, std::string& error) {
    // Names rather than numbers are stored, so reordering either enum does not change what a saved
    // file means. Renaming an entry does.
    json b = json::object();
    for (size_t a = 0; a < kControlActionCount; ++a)
        b[EnumNames<ControlAction>::names[a]] =
            EnumNames<Key>::names[size_t(s.controls.bindings[a])];
    // Each key must match the one LoadSettings reads. A mismatch is silent, because unknown keys
    // are ignored and missing ones keep their defaults.
    json j = {{"mouseSensitivity", s.controls.mouseSensitivity},
              {"stickSensitivity", s.controls.stickSensitivity},
              {"invertY", s.controls.invertY},
              {"fieldOfView", s.fieldOfView},
              {"masterVolume", s.masterVolume},
              {"musicVolume", s.musicVolume},
              {"effectsVolume", s.effectsVolume},
              {"fullscreen", s.fullscreen},
              {"vsync", s.vsync},
              {"frameCap", s.frameCap},
              {"captions", s.captions},
              {"uiScale", s.uiScale},
              {"simulatedAds", s.simulatedAds},
              {"bindings", b}};
    const fs::path target = LinkTarget(file);
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        error = "cannot save settings: \"" + Printable(file.string(), 160) + "\" is a directory";
        return false;
    }
    // The error code is not examined: if the folder could not be made, writing into it fails next
    // and ReplaceFile supplies the reason.
    fs::create_directories(target.parent_path(), ec);
    if (!ReplaceFile(target, j.dump(2) + "\n", error)) {
        error = "cannot save settings: " + error;
        return false;
    }
    return true;
}

} // namespace sneak::client
