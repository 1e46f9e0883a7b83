#include "client/Settings.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sneak::client {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Bad {
    std::string what;
};

void Read(const json& j, const char* key, float& out, float lo, float hi) {
    if (!j.contains(key)) return;
    const json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo ||
        v.get<double>() > hi) {
        std::ostringstream s;
        s << "\"" << key << "\" is a number from " << lo << " to " << hi << ", got " << v.dump();
        throw Bad{s.str()};
    }
    out = v.get<float>();
}

void Read(const json& j, const char* key, int& out, int lo, int hi) {
    float f = float(out);
    Read(j, key, f, float(lo), float(hi));
    if (f != std::floor(f)) throw Bad{std::string("\"") + key + "\" is a whole number"};
    out = int(f);
}

void Read(const json& j, const char* key, bool& out) {
    if (!j.contains(key)) return;
    if (!j[key].is_boolean())
        throw Bad{std::string("\"") + key + "\" is true or false, got " + j[key].dump()};
    out = j[key].get<bool>();
}

} // namespace

fs::path DefaultSettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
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
    std::error_code ec;
    if (!fs::exists(file, ec)) return r;
    try {
        if (!fs::is_regular_file(file, ec)) throw Bad{"it is not a regular file"};
        std::ifstream in(file);
        json j = json::parse(in); // throws on anything that is not JSON
        if (!j.is_object()) throw Bad{"the file holds no JSON object"};
        Settings s;
        Read(j, "mouseSensitivity", s.controls.mouseSensitivity, 0.001f, 10);
        Read(j, "stickSensitivity", s.controls.stickSensitivity, 1, 1000);
        Read(j, "invertY", s.controls.invertY);
        Read(j, "fieldOfView", s.fieldOfView, 40, 110);
        Read(j, "masterVolume", s.masterVolume, 0, 1);
        Read(j, "musicVolume", s.musicVolume, 0, 1);
        Read(j, "effectsVolume", s.effectsVolume, 0, 1);
        Read(j, "fullscreen", s.fullscreen);
        Read(j, "vsync", s.vsync);
        Read(j, "frameCap", s.frameCap, 0, 1000);
        Read(j, "captions", s.captions);
        Read(j, "uiScale", s.uiScale, 0.5f, 3);
        if (j.contains("bindings")) {
            const json& b = j["bindings"];
            if (!b.is_object()) throw Bad{"\"bindings\" is an object of action: key"};
            for (auto it = b.begin(); it != b.end(); ++it) {
                auto action = EnumFromName<ControlAction>(it.key());
                if (!action) throw Bad{"\"bindings\" has no action \"" + it.key() + "\""};
                auto key =
                    it->is_string() ? EnumFromName<Key>(it->get<std::string>()) : std::nullopt;
                if (!key)
                    throw Bad{"\"bindings\".\"" + it.key() + "\" names no key: " + it->dump()};
                s.controls.bindings[size_t(*action)] = *key;
            }
        }
        r.settings = s;
    } catch (const Bad& bad) {
        r.problem = bad.what;
    } catch (const json::exception& e) {
        r.problem = std::string("not JSON: ") + e.what();
    }
    if (!r.problem.empty()) {
        r.settings = Settings{};
        r.problem = "settings file \"" + file.string() + "\": " + r.problem;
        // Kept for the player to look at, never deleted; a new name every time.
        for (int n = 1; n < 1000; ++n) {
            fs::path aside = file;
            aside += ".bad" + (n == 1 ? std::string() : "." + std::to_string(n));
            if (fs::exists(aside, ec)) continue;
            fs::rename(file, aside, ec);
            if (!ec) r.keptAside = aside;
            break;
        }
    }
    return r;
}

bool SaveSettings(const fs::path& file, const Settings& s, std::string& error) {
    json b = json::object();
    for (size_t a = 0; a < kControlActionCount; ++a)
        b[EnumNames<ControlAction>::names[a]] =
            EnumNames<Key>::names[size_t(s.controls.bindings[a])];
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
              {"bindings", b}};
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Written beside it and renamed over it: a crash never leaves half a file.
    fs::path temp = file;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << j.dump(2) << "\n";
        if (!out) {
            error = "cannot write \"" + temp.string() + "\"";
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        error = "cannot replace \"" + file.string() + "\": " + ec.message();
        return false;
    }
    return true;
}

} // namespace sneak::client
