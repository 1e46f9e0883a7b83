#include "platform/reflect/JsonFile.hpp"

#include <fstream>
#include <set>
#include <vector>

namespace sneak {

using nlohmann::json;
namespace fs = std::filesystem;

std::string JsonPointerKey(std::string_view key) {
    std::string out;
    for (char c : key)
        out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}

bool ReadDataFile(const fs::path& file, std::string_view what, std::string& out,
                  DataErrors& errors) {
    auto fail = [&](const std::string& reason) {
        errors.push_back({file.string(), "", reason});
        return false;
    };
    const std::string the = "the " + std::string(what);
    std::error_code ec;
    fs::file_status st = fs::status(file, ec);
    if (st.type() == fs::file_type::not_found) return fail("cannot read " + the + ": no such file");
    if (ec) return fail("cannot read " + the + ": " + ec.message());
    if (st.type() == fs::file_type::directory) return fail(the + " is a directory, not a file");
    // Never opened: a FIFO or a device may never end, or block the game.
    if (st.type() != fs::file_type::regular)
        return fail(the + " is not a regular file (a FIFO, socket or device)");
    std::uintmax_t size = fs::file_size(file, ec);
    auto tooLarge = [&](const std::string& size) {
        return fail(the + " is " + size + " bytes, more than the limit of " +
                    std::to_string(kMaxDataFileBytes) + " bytes");
    };
    if (!ec && size > kMaxDataFileBytes) return tooLarge(std::to_string(size));
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot read " + the);
    // Read no more than the limit allows, even if the file grows under us.
    out.assign(size_t(kMaxDataFileBytes) + 1, '\0');
    in.read(out.data(), std::streamsize(out.size()));
    if (in.bad()) return fail("cannot read " + the);
    out.resize(size_t(in.gcount()));
    if (out.size() > kMaxDataFileBytes)
        return tooLarge("over " + std::to_string(kMaxDataFileBytes));
    out.shrink_to_fit();
    return true;
}

namespace {

std::string SyntaxError(const std::string& text, const json::parse_error& e) {
    size_t offset = e.byte > 0 ? e.byte - 1 : 0;
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Follows the parser through the document, so a fault can name its JSON path, and
// stops it at a duplicate key or past the depth limit.
class Tracker {
public:
    struct Stop {
        std::string path;
        std::string reason;
    };

    bool operator()(int, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            Enter(event == json::parse_event_t::object_start);
            break;
        case json::parse_event_t::key: {
            Frame& f = stack_.back();
            f.key = parsed.get<std::string>();
            if (!f.keys.insert(f.key).second)
                throw Stop{Path() + "/" + JsonPointerKey(f.key), "duplicate key \"" + f.key + "\""};
            break;
        }
        case json::parse_event_t::value:
            if (!stack_.empty() && !stack_.back().isObject) ++stack_.back().count;
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            stack_.pop_back();
            break;
        }
        return true;
    }

    // The path of the container being read.
    std::string Path() const {
        std::string out;
        for (const Frame& f : stack_)
            out += f.segment;
        return out;
    }
    // The path of the value being read: the last key, or the next element.
    std::string ValuePath() const {
        if (stack_.empty()) return "";
        const Frame& f = stack_.back();
        return Path() + "/" + (f.isObject ? JsonPointerKey(f.key) : std::to_string(f.count));
    }

private:
    struct Frame {
        bool isObject;
        std::string segment; // this container's step from its parent
        std::string key;     // objects: the key last read
        std::set<std::string> keys;
        size_t count = 0; // arrays: elements read so far
    };

    void Enter(bool isObject) {
        std::string segment;
        if (!stack_.empty()) {
            Frame& parent = stack_.back();
            segment = "/" + (parent.isObject ? JsonPointerKey(parent.key)
                                             : std::to_string(parent.count++));
        }
        if (stack_.size() >= size_t(kMaxJsonDepth))
            throw Stop{Path() + segment,
                       "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
        stack_.push_back({isObject, std::move(segment), {}, {}, 0});
    }

    std::vector<Frame> stack_;
};

} // namespace

bool ParseJson(const std::string& text, const std::string& file, json& out, DataErrors& errors) {
    Tracker tracker;
    try {
        out = json::parse(text, std::ref(tracker));
    } catch (const Tracker::Stop& stop) {
        errors.push_back({file, stop.path, stop.reason});
        return false;
    } catch (const json::parse_error& e) {
        errors.push_back({file, "", SyntaxError(text, e)});
        return false;
    } catch (const json::out_of_range& e) {
        // The only range fault of the parser: a number beyond what a double holds.
        std::string what = e.what();
        size_t open = what.find('\''), close = what.rfind('\'');
        std::string number = open != std::string::npos && close > open
                                 ? what.substr(open + 1, close - open - 1)
                                 : std::string("a number");
        errors.push_back({file, tracker.ValuePath(),
                          "number " + number + " is out of range (beyond what a double holds)"});
        return false;
    } catch (const json::exception& e) {
        errors.push_back({file, tracker.ValuePath(), std::string("not valid JSON: ") + e.what()});
        return false;
    }
    return true;
}

bool ReadJsonFile(const fs::path& file, std::string_view what, json& out, DataErrors& errors) {
    std::string text;
    return ReadDataFile(file, what, text, errors) && ParseJson(text, file.string(), out, errors);
}

} // namespace sneak
