#include "platform/app/Scenario.hpp"

#include "platform/log/Log.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/time/Time.hpp"
#include "platform/ui/Button.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace sneak {

namespace {

std::map<std::string, ScenarioRunner::Command>& Commands() {
    static std::map<std::string, ScenarioRunner::Command> commands;
    return commands;
}

// Frames a `load` may take before the script gives up on it.
constexpr int kMaxLoadFrames = 600;

bool ParseInt(const std::string& s, int& out) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

bool ParseBool(const std::string& s, bool& out) {
    if (s == "true") return out = true, true;
    if (s == "false") return out = false, true;
    return false;
}

bool ParseLevel(const std::string& s, LogLevel& out) {
    if (s == "info") return out = LogLevel::Info, true;
    if (s == "warning") return out = LogLevel::Warning, true;
    if (s == "error") return out = LogLevel::Error, true;
    return false;
}

// The button an operand names: the component itself, or the first button on the object.
Button* ButtonOf(const Operand& op) {
    return op.component ? dynamic_cast<Button*>(op.component) : op.object->GetComponent<Button>();
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Values match when both read as numbers within a small tolerance, or as equal text.
bool SameValue(const std::string& expected, const std::string& got) {
    double a, b;
    if (ParseDouble(expected, a) && ParseDouble(got, b))
        return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(a));
    return expected == got;
}

bool WantWords(const ScenarioLine& line, size_t n, const char* usage, std::string& error) {
    if (line.words.size() == n) return true;
    error = std::string("usage: ") + usage;
    return false;
}

} // namespace

void ScenarioRunner::RegisterCommand(std::string name, Command command) {
    Commands()[std::move(name)] = std::move(command);
}

bool ScenarioRunner::Split(const std::string& line, std::vector<std::string>& words,
                           std::string& error) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

void ScenarioRunner::Frames(int n) {
    for (int i = 0; i < n; ++i)
        engine_.RunFrame();
}

void ScenarioRunner::Advance(double seconds) {
    Frames(int(std::llround(seconds / Clock::kHeadlessDt)));
}

bool ScenarioRunner::Resolve(const std::string& text, Operand& out, std::string& error) const {
    out = {};
    if (text.size() < 2 || text[0] != '@') {
        error = "expected an operand @path, @path:Type or @path:Type.field, got " + Quote(text);
        return false;
    }
    std::string rest = text.substr(1);
    size_t colon = rest.find(':');
    std::string path = rest.substr(0, colon);
    SceneObject* object = engine_.GetWorld().Find(path);
    if (!object) {
        error = "no object at @" + path;
        return false;
    }
    out.object = object;
    if (colon == std::string::npos) return true;

    std::string typeAndField = rest.substr(colon + 1);
    size_t dot = typeAndField.find('.');
    std::string typeName = typeAndField.substr(0, dot);
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type) {
        error = "unknown component type " + Quote(typeName);
        return false;
    }
    Component* component = object->GetComponentOfType(*type);
    if (!component) {
        error = "@" + path + " has no " + typeName;
        return false;
    }
    out.component = component;
    if (dot == std::string::npos) return true;

    std::string fieldName = typeAndField.substr(dot + 1);
    size_t index = 0;
    if (size_t bracket = fieldName.find('['); bracket != std::string::npos) {
        int i = -1;
        if (fieldName.back() != ']' ||
            !ParseInt(fieldName.substr(bracket + 1, fieldName.size() - bracket - 2), i) || i < 0) {
            error = "bad list index in " + Quote(text);
            return false;
        }
        index = size_t(i);
        fieldName.resize(bracket);
    }
    const FieldInfo* field = type->FindField(fieldName);
    if (!field) {
        error = typeName + " has no field " + Quote(fieldName);
        return false;
    }
    FieldTarget target = field->target(*component, index);
    if (target.component) target.object = &target.component->Object();
    if (!target.object) {
        error = text + " holds nothing";
        return false;
    }
    out.object = target.object;
    out.component = target.component;
    return true;
}

bool ScenarioRunner::ParseArg(const std::string& word, ArgKind kind, Value& out,
                              std::string& error) const {
    switch (kind) {
    case ArgKind::None:
        out = std::monostate{};
        return true;
    case ArgKind::Bool: {
        bool b;
        if (!ParseBool(word, b)) break;
        out = b;
        return true;
    }
    case ArgKind::Int: {
        int i;
        if (!ParseInt(word, i)) break;
        out = i;
        return true;
    }
    case ArgKind::Float: {
        double d;
        if (!ParseDouble(word, d)) break;
        out = float(d);
        return true;
    }
    case ArgKind::String:
        out = word;
        return true;
    case ArgKind::Object:
    case ArgKind::Component: {
        Operand op;
        if (!Resolve(word, op, error)) return false;
        if (kind == ArgKind::Object)
            out = Ref<SceneObject>(op.object);
        else
            out = Ref<Component>(op.component);
        return true;
    }
    }
    error = "expected a " + std::string(ArgKindName(kind)) + " argument, got " + Quote(word);
    return false;
}

bool ScenarioRunner::RunFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        lastError_ = file.string() + ": cannot read the scenario";
        std::fprintf(stderr, "%s\n", lastError_.c_str());
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return RunText(ss.str(), file.string());
}

bool ScenarioRunner::RunText(const std::string& text, const std::string& file) {
    std::istringstream in(text);
    std::string raw;
    ScenarioLine line;
    line.file = file;
    while (std::getline(in, raw)) {
        ++line.number;
        std::string error;
        if (!Split(raw, line.words, error) || (!line.words.empty() && !RunLine(line, error))) {
            lastError_ = file + ":" + std::to_string(line.number) + ": " + error;
            std::fprintf(stderr, "%s\n", lastError_.c_str());
            return false;
        }
        // Between lines the script stands on the frame thread: ads answers due now are
        // delivered before the next line looks.
        engine_.Ads().Pump();
    }
    return true;
}

bool ScenarioRunner::RunLine(const ScenarioLine& line, std::string& error) {
    const std::vector<std::string>& w = line.words;
    const std::string& cmd = w[0];
    if (auto it = Commands().find(cmd); it != Commands().end())
        return it->second(*this, line, error);

    Store& store = engine_.GetStore();
    SceneManager& scenes = engine_.Scenes();

    if (cmd == "store") {
        if (w.size() == 2 && w[1] == "clear") {
            store.DeleteAll();
            return true;
        }
        int value;
        if (w.size() == 4 && w[1] == "set") {
            if (!ParseInt(w[3], value)) {
                error = "store set takes a whole number, got " + Quote(w[3]);
                return false;
            }
            store.SetInt(w[2], value);
            return true;
        }
        error = "usage: store clear | store set KEY N";
        return false;
    }
    if (cmd == "load") {
        if (!WantWords(line, 2, "load SCENE", error)) return false;
        if (scenes.List().IndexOf(w[1]) < 0) {
            error = "scene " + Quote(w[1]) + " is not in the scene list";
            return false;
        }
        scenes.LoadScene(w[1]);
        int frames = 0;
        while (scenes.Busy() && frames++ < kMaxLoadFrames)
            engine_.RunFrame();
        if (scenes.ActiveName() != w[1]) {
            error = "scene " + Quote(w[1]) + " did not load (see the error log above)";
            return false;
        }
        engine_.RunFrame(); // its first frame
        return true;
    }
    if (cmd == "load-file") {
        if (!WantWords(line, 2, "load-file PATH", error)) return false;
        std::filesystem::path path = w[1];
        if (!std::filesystem::exists(path) && path.is_relative())
            path = std::filesystem::path(line.file).parent_path() / w[1];
        DataErrors errors;
        if (!scenes.LoadFileNow(path, errors)) {
            error = errors.empty() ? "cannot load " + w[1] : errors[0].Message();
            return false;
        }
        engine_.RunFrame();
        return true;
    }
    if (cmd == "frames") {
        int n;
        if (w.size() != 2 || !ParseInt(w[1], n) || n < 0) {
            error = "usage: frames N (a whole number ≥ 0)";
            return false;
        }
        Frames(n);
        return true;
    }
    if (cmd == "advance") {
        double s;
        if (w.size() != 2 || !ParseDouble(w[1], s) || s < 0) {
            error = "usage: advance SECONDS (≥ 0)";
            return false;
        }
        Advance(s);
        return true;
    }
    if (cmd == "log") {
        if (w.size() == 2 && w[1] == "clear") {
            Log::ClearCaptured();
            return true;
        }
        error = "usage: log clear";
        return false;
    }
    if (cmd == "click") {
        Operand op;
        if (!WantWords(line, 2, "click @BUTTON", error) || !Resolve(w[1], op, error)) return false;
        Button* button = ButtonOf(op);
        if (!button) {
            error = w[1] + " is no button";
            return false;
        }
        if (!button->Click()) {
            error = w[1] + " is not clickable (inactive, disabled, not interactable or held off by "
                           "a canvas group)";
            return false;
        }
        return true;
    }
    if (cmd == "call") {
        Operand op;
        if (w.size() < 3 || w.size() > 4) {
            error = "usage: call @path:Type OPERATION [ARG]";
            return false;
        }
        if (!Resolve(w[1], op, error)) return false;
        if (!op.component) {
            error = "call needs a component operand @path:Type";
            return false;
        }
        const TypeInfo* type = op.component->Type();
        std::vector<const OpInfo*> ops = type ? type->FindOps(w[2]) : std::vector<const OpInfo*>{};
        if (ops.empty()) {
            error = std::string(op.component->TypeName()) + " has no operation " + Quote(w[2]);
            return false;
        }
        // The overload that takes what was given: none, or the first whose argument parses
        // (int before float, so "2" picks an int overload and "2.0" a float one).
        const OpInfo* chosen = nullptr;
        Value arg;
        std::string argError;
        for (ArgKind k : {ArgKind::None, ArgKind::Bool, ArgKind::Int, ArgKind::Float,
                          ArgKind::Object, ArgKind::Component, ArgKind::String}) {
            for (const OpInfo* o : ops) {
                if (o->arg != k || chosen) continue;
                if ((k == ArgKind::None) != (w.size() == 3)) continue;
                std::string e;
                if (w.size() == 4 && !ParseArg(w[3], k, arg, e)) {
                    argError = e;
                    continue;
                }
                chosen = o;
            }
        }
        if (!chosen) {
            error = argError.empty() ? "no overload of " + Quote(w[2]) + " takes " +
                                           (w.size() == 3 ? "no argument" : "an argument")
                                     : argError;
            return false;
        }
        chosen->Call(*op.component, arg);
        return true;
    }
    if (cmd == "aim") {
        Operand from, to;
        if (!WantWords(line, 3, "aim @FROM @TARGET", error) || !Resolve(w[1], from, error) ||
            !Resolve(w[2], to, error))
            return false;
        from.object->LookAt(to.object->Position());
        return true;
    }
    if (cmd == "move") {
        Operand op;
        double x, y, z;
        if (w.size() != 5 || !ParseDouble(w[2], x) || !ParseDouble(w[3], y) ||
            !ParseDouble(w[4], z)) {
            error = "usage: move @OBJECT X Y Z";
            return false;
        }
        if (!Resolve(w[1], op, error)) return false;
        op.object->SetPosition({float(x), float(y), float(z)});
        return true;
    }
    if (cmd == "ads") {
        error = "ads: not available in this build";
        return false;
    }
    if (cmd == "expect") return RunExpect(line, error);

    error = "unknown command " + Quote(cmd);
    return false;
}

bool ScenarioRunner::RunExpect(const ScenarioLine& line, std::string& error) {
    const std::vector<std::string>& w = line.words;
    if (w.size() < 2) {
        error = "usage: expect WHAT ...";
        return false;
    }
    const std::string& what = w[1];
    auto check = [&](const std::string& expected, const std::string& got) {
        if (SameValue(expected, got)) return true;
        error = "expected " + Quote(expected) + ", got " + Quote(got);
        return false;
    };

    if (what == "active" || what == "clickable") {
        Operand op;
        bool want;
        if (w.size() != 4 || !ParseBool(w[3], want)) {
            error = "usage: expect " + what + " @OBJECT true|false";
            return false;
        }
        if (!Resolve(w[2], op, error)) return false;
        bool got;
        if (what == "active") {
            got = op.object->ActiveInHierarchy();
        } else {
            Button* b = ButtonOf(op);
            if (!b) {
                error = w[2] + " is no button";
                return false;
            }
            got = b->Clickable();
        }
        return check(want ? "true" : "false", got ? "true" : "false");
    }
    if (what == "enabled") {
        Operand op;
        bool want;
        if (w.size() != 4 || !ParseBool(w[3], want)) {
            error = "usage: expect enabled @path:Type true|false";
            return false;
        }
        if (!Resolve(w[2], op, error)) return false;
        if (!op.component) {
            error = "expect enabled needs a component operand @path:Type";
            return false;
        }
        return check(want ? "true" : "false", op.component->Enabled() ? "true" : "false");
    }
    if (what == "position") {
        // World position within a tolerance (default 0.01 units).
        Operand op;
        double x, y, z, tolerance = 0.01;
        if ((w.size() != 6 && w.size() != 7) || !ParseDouble(w[3], x) || !ParseDouble(w[4], y) ||
            !ParseDouble(w[5], z) || (w.size() == 7 && !ParseDouble(w[6], tolerance))) {
            error = "usage: expect position @OBJECT X Y Z [TOLERANCE]";
            return false;
        }
        if (!Resolve(w[2], op, error)) return false;
        Vec3 p = op.object->Position();
        Vec3 want{float(x), float(y), float(z)};
        if (Distance(p, want) <= tolerance) return true;
        error = "expected position [" + FormatFloat(x) + ", " + FormatFloat(y) + ", " +
                FormatFloat(z) + "], got [" + FormatFloat(p.x) + ", " + FormatFloat(p.y) + ", " +
                FormatFloat(p.z) + "]";
        return false;
    }
    if (what == "text") {
        Operand op;
        if (!WantWords(line, 4, "expect text @LABEL \"TEXT\"", error) || !Resolve(w[2], op, error))
            return false;
        // Any component with a text field will do: labels and rich-text labels alike.
        const FieldInfo* field = nullptr;
        Component* holder = nullptr;
        auto tryComponent = [&](Component* c) {
            if (field || !c || !c->Type()) return;
            if (const FieldInfo* f = c->Type()->FindField("text")) field = f, holder = c;
        };
        tryComponent(op.component);
        for (const auto& c : op.object->Components())
            tryComponent(c.get());
        if (!field) {
            error = w[2] + " has no text label";
            return false;
        }
        std::string got = field->format(*holder);
        if (got == w[3]) return true;
        error = "expected " + Quote(w[3]) + ", got " + Quote(got);
        return false;
    }
    if (what == "field") {
        Operand op;
        if (!WantWords(line, 5, "expect field @path:Type FIELD VALUE", error) ||
            !Resolve(w[2], op, error))
            return false;
        if (!op.component) {
            error = "expect field needs a component operand @path:Type";
            return false;
        }
        const FieldInfo* field = op.component->Type()->FindField(w[3]);
        if (!field) {
            error = std::string(op.component->TypeName()) + " has no field " + Quote(w[3]);
            return false;
        }
        return check(w[4], field->format(*op.component));
    }
    if (what == "store") {
        int want;
        if (w.size() != 4 || !ParseInt(w[3], want)) {
            error = "usage: expect store KEY N";
            return false;
        }
        int got = engine_.GetStore().GetInt(w[2]);
        return check(std::to_string(want), std::to_string(got));
    }
    if (what == "timescale") {
        double want;
        if (w.size() != 3 || !ParseDouble(w[2], want)) {
            error = "usage: expect timescale X";
            return false;
        }
        return check(w[2], FormatFloat(Time::TimeScale()));
    }
    if (what == "scene") {
        if (!WantWords(line, 3, "expect scene NAME", error)) return false;
        return check(w[2], engine_.Scenes().ActiveName());
    }
    if (what == "log" || what == "nolog") {
        LogLevel level;
        if (w.size() != 4 || !ParseLevel(w[2], level)) {
            error = "usage: expect " + what + " info|warning|error \"TEXT\"";
            return false;
        }
        bool found = Log::Contains(level, w[3]);
        if (found == (what == "log")) return true;
        error = what == "log" ? "expected log " + w[2] + " " + Quote(w[3]) + ", got no such line"
                              : "expected no log " + w[2] + " " + Quote(w[3]) + ", got it";
        return false;
    }
    // Subsystems add expectations of their own as "expect-WHAT" commands.
    if (auto it = Commands().find("expect-" + what); it != Commands().end()) {
        ScenarioLine shifted = line;
        shifted.words.erase(shifted.words.begin());
        shifted.words[0] = "expect-" + what;
        return it->second(*this, shifted, error);
    }
    error =
        "unknown expectation " + Quote(what) +
        " (active, clickable, enabled, position, text, field, store, timescale, scene, log, nolog)";
    return false;
}

} // namespace sneak
