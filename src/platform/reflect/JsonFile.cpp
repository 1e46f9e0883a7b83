/*
 * Loads a JSON data file in two steps: ReadDataFile() checks and reads the bytes, then ParseJson()
 * feeds the text to Builder, which assembles the document from parser events. Builder keeps a
 * stack of open containers that gives both the place of the next value and the JSON path of a
 * fault. A rejected event returns false and so stops the parser, and ParseJson() turns the stored
 * fault into one error entry. The document is handed over only when the whole text was accepted.
 */
#include "platform/reflect/JsonFile.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace sneak {

using nlohmann::json;
namespace fs = std::filesystem;

std::string JsonPointerKey(std::string_view key) {
    std::string out;
    // Escapes one character at a time, so the ~ of a new "~1" is not escaped again: "a/b~c"
    // becomes "a~1b~0c".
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
    // Asked before `ec`, because a missing file can set an error code as well and would then get
    // the system's message instead of this one.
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
    // With `ec` set the size means nothing, so the test is skipped and the loop below enforces the
    // limit.
    if (!ec && size > kMaxDataFileBytes) return tooLarge(std::to_string(size));
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot read " + the + ": " + std::strerror(errno));
    // Read at the size the file had, plus one byte to see it grew; never past the limit,
    // even if it grows under us.
    out.clear();
    // The extra byte makes the first read hit the end of an unchanged file: at 100 bytes it asks
    // for 101, gets 100 and sets eof.
    size_t want = ec ? 64 * 1024 : size_t(size) + 1;
    for (;;) {
        size_t have = out.size();
        out.resize(have + want);
        in.read(out.data() + have, std::streamsize(want));
        // A short read at the end sets failbit too, which is normal here, so only badbit counts as
        // an error.
        if (in.bad()) return fail("cannot read " + the + ": " + std::strerror(errno));
        out.resize(have + size_t(in.gcount()));
        if (out.size() > kMaxDataFileBytes)
            return tooLarge("over " + std::to_string(kMaxDataFileBytes));
        if (in.eof()) break;
        // Doubles the buffer, in steps of at least 64 KiB, but asks for no more than one byte past
        // the limit, which is enough to prove the file too large. `out` is within the limit here,
        // so the result is at least 1.
        want = std::min<size_t>(std::max<size_t>(out.size(), 64 * 1024),
                                size_t(kMaxDataFileBytes) + 1 - out.size());
    }
    return true;
}

namespace {

std::string SyntaxError(const std::string& text, size_t byte) {
    size_t offset = byte > 0 ? byte - 1 : 0;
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

// Builds the document event by event, so every step costs only its own input (the
// library's callback parser rescans a parent after each of its objects), and stops at a
// duplicate key or past the depth limit with the JSON path of the fault.
class Builder : public nlohmann::json_sax<json> {
public:
    explicit Builder(json& root) : root_(root) {}

    struct Fault {
        std::string path;
        std::string reason;
        size_t byte = 0; // syntax faults: where the parser stopped
        bool syntax = false;
    };
    const Fault& Failure() const { return fault_; }

    bool null() override { return Value(nullptr); }
    bool boolean(bool v) override { return Value(v); }
    bool number_integer(number_integer_t v) override { return Value(v); }
    bool number_unsigned(number_unsigned_t v) override { return Value(v); }
    bool number_float(number_float_t v, const string_t&) override { return Value(v); }
    bool string(string_t& v) override { return Value(std::move(v)); }
    bool binary(binary_t& v) override { return Value(std::move(v)); }
    bool start_object(std::size_t) override { return Enter(json::object()); }
    bool start_array(std::size_t) override { return Enter(json::array()); }
    bool end_object() override { return Leave(); }
    bool end_array() override { return Leave(); }

    bool key(string_t& k) override {
        Frame& f = stack_.back();
        // The value of the previous key is already in the object when the next key arrives, so
        // contains() sees the earlier ones.
        if (f.node->contains(k)) {
            fault_ = {Path() + "/" + JsonPointerKey(k), "duplicate key \"" + k + "\""};
            return false;
        }
        f.key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t byte, const std::string&,
                     const nlohmann::detail::exception& e) override {
        // 406 is the library's id for number overflow. Its message quotes the number, which is cut
        // out below; without quotes the text falls back to "a number".
        if (e.id == 406) {
            // A number beyond what a double holds.
            std::string what = e.what();
            size_t open = what.find('\''), close = what.rfind('\'');
            std::string number = open != std::string::npos && close > open
                                     ? what.substr(open + 1, close - open - 1)
                                     : std::string("a number");
            fault_ = {ValuePath(),
                      "number " + number + " is out of range (beyond what a double holds)"};
        } else {
            fault_ = {"", "", byte, true};
        }
        return false;
    }

private:
    // An open container. `node` points into the document and stays valid while the frame is on the
    // stack: only the innermost container grows, so no array that holds an open child is
    // reallocated.
    struct Frame {
        json* node;
        std::string segment; // this container's step from its parent
        std::string key;     // objects: the key last read
    };

    // Where the next value goes; its path segment in `segment`.
    json* Slot(std::string* segment) {
        if (stack_.empty()) return &root_;
        Frame& f = stack_.back();
        if (f.node->is_object()) {
            if (segment) *segment = "/" + JsonPointerKey(f.key);
            return &(*f.node->get_ptr<json::object_t*>())[f.key];
        }
        auto& array = *f.node->get_ptr<json::array_t*>();
        if (segment) *segment = "/" + std::to_string(array.size());
        return &array.emplace_back();
    }

    template <class T>
    bool Value(T&& v) {
        *Slot(nullptr) = json(std::forward<T>(v));
        return true;
    }

    bool Enter(json container) {
        std::string segment;
        // The stack holds the containers already open, so 256 levels pass and the 257th is
        // refused.
        if (stack_.size() >= size_t(kMaxJsonDepth)) {
            // The path of the container that would be too deep, without adding it.
            if (!stack_.empty()) {
                const Frame& f = stack_.back();
                segment = "/" + (f.node->is_object()
                                     ? JsonPointerKey(f.key)
                                     : std::to_string(f.node->get_ptr<json::array_t*>()->size()));
            }
            fault_ = {Path() + segment,
                      "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
            return false;
        }
        json* slot = Slot(&segment);
        *slot = std::move(container);
        stack_.push_back({slot, std::move(segment), {}});
        return true;
    }

    // The container was filled in place inside its parent, so closing it only drops the frame.
    bool Leave() {
        stack_.pop_back();
        return true;
    }

    std::string Path() const {
        std::string out;
        for (const Frame& f : stack_)
            out += f.segment;
        return out;
    }
    // The path the value being read would have had; in an array the current size is its index, as
    // it was not appended.
    std::string ValuePath() const {
        if (stack_.empty()) return "";
        const Frame& f = stack_.back();
        return Path() + "/" +
               (f.node->is_object() ? JsonPointerKey(f.key)
                                    : std::to_string(f.node->get_ptr<json::array_t*>()->size()));
    }

    json& root_;
    std::vector<Frame> stack_;
    Fault fault_;
};

} // namespace

bool ParseJson(const std::string& text, const std::string& file, json& out, DataErrors& errors) {
    json doc;
    Builder builder(doc);
    bool ok = false;
    try {
        ok = json::sax_parse(text, &builder);
    } catch (const json::exception& e) {
        errors.push_back({file, "", std::string("not valid JSON: ") + e.what()});
        return false;
    }
    if (!ok) {
        const Builder::Fault& f = builder.Failure();
        errors.push_back({file, f.path, f.syntax ? SyntaxError(text, f.byte) : f.reason});
        return false;
    }
    out = std::move(doc);
    return true;
}

bool ReadJsonFile(const fs::path& file, std::string_view what, json& out, DataErrors& errors) {
    std::string text;
    // && stops after a failed read, so one bad file gives one error.
    return ReadDataFile(file, what, text, errors) && ParseJson(text, file.string(), out, errors);
}

} // namespace sneak
