#include "platform/reflect/JsonFile.hpp"

#include <fstream>
#include <sstream>

namespace sneak {

bool ReadTextFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

std::string JsonSyntaxError(const std::string& text, const nlohmann::json::parse_error& e) {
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

bool ParseJson(const std::string& text, nlohmann::json& out, std::string& error) {
    try {
        out = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        error = JsonSyntaxError(text, e);
    } catch (const nlohmann::json::out_of_range& e) {
        // "... number overflow parsing '1e400'": the number is what the reader needs.
        std::string what = e.what();
        size_t quote = what.find('\'');
        error = "not valid JSON: the number " +
                (quote == std::string::npos ? std::string("?") : what.substr(quote)) +
                " is out of range";
    }
    return false;
}

bool ReadJsonFile(const std::filesystem::path& file, std::string_view what, nlohmann::json& out,
                  DataErrors& errors) {
    std::string text;
    if (!ReadTextFile(file, text)) {
        errors.push_back({file.string(), "", "cannot read the " + std::string(what)});
        return false;
    }
    std::string error;
    if (ParseJson(text, out, error)) return true;
    errors.push_back({file.string(), "", error});
    return false;
}

} // namespace sneak
