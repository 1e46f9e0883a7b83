/*
 * Turns a label's marked-up string into runs of uniformly styled text. Runs() is the gate: it
 * calls Parse() when the text, base size or base colour differs from the copy kept at the last
 * parse, and PlainText() joins the same runs. Parse() makes one pass, gathering literal characters
 * in a pending buffer and cutting a run at each recognised tag. The cache is mutable and filled
 * from const methods without a lock, so even reading a label from two threads at once needs
 * outside synchronisation.
 */
#include "platform/ui/RichText.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace sneak {

namespace {

// Names match exactly and in lower case, while hex digits may be either case. "#FF8000" gives 1,
// 128/255 (about 0.502) and 0.
std::optional<Vec3> ParseColor(std::string_view v) {
    struct Named {
        std::string_view name;
        Vec3 color;
    };
    static constexpr std::array<Named, 8> kNamed = {{{"white", {1, 1, 1}},
                                                     {"black", {0, 0, 0}},
                                                     {"red", {1, 0, 0}},
                                                     {"green", {0, 1, 0}},
                                                     {"blue", {0, 0, 1}},
                                                     {"yellow", {1, 0.92f, 0.016f}},
                                                     {"orange", {1, 0.65f, 0}},
                                                     {"grey", {0.5f, 0.5f, 0.5f}}}};
    for (const Named& n : kNamed)
        if (v == n.name) return n.color;
    // #RRGGBB, or #RRGGBBAA whose alpha a label does not use.
    if (v.size() != 7 && v.size() != 9) return std::nullopt;
    if (v[0] != '#') return std::nullopt;
    float c[3];
    for (int i = 0; i < 3; ++i) {
        unsigned byte = 0;
        const char* first = v.data() + 1 + 2 * i;
        auto res = std::from_chars(first, first + 2, byte, 16);
        // Checking the end pointer rejects a pair such as "1G", where from_chars succeeds after
        // one digit.
        if (res.ec != std::errc() || res.ptr != first + 2) return std::nullopt;
        c[i] = float(byte) / 255.0f;
    }
    // The alpha digits are still validated, so a malformed pair makes the whole tag show as text.
    if (v.size() == 9) {
        unsigned alpha = 0;
        auto res = std::from_chars(v.data() + 7, v.data() + 9, alpha, 16);
        if (res.ec != std::errc() || res.ptr != v.data() + 9) return std::nullopt;
    }
    return Vec3{c[0], c[1], c[2]};
}

std::optional<float> ParseSize(std::string_view v) {
    float size = 0;
    auto res = std::from_chars(v.data(), v.data() + v.size(), size);
    // The whole value must be consumed, so "24px" is refused rather than read as 24.
    if (res.ec != std::errc() || res.ptr != v.data() + v.size() || !std::isfinite(size) ||
        size <= 0)
        return std::nullopt;
    return size;
}

} // namespace

const std::vector<TextRun>& RichText::Runs() const {
    // Size and colour are part of the key because runs outside any tag carry them. The returned
    // reference points into the cache, so a later parse changes what it refers to.
    if (parsedText_ != text || parsedSize_ != fontSize || !(parsedColor_ == color)) Parse();
    return runs_;
}

std::string RichText::PlainText() const {
    std::string out;
    for (const TextRun& r : Runs())
        out += r.text;
    return out;
}

void RichText::Parse() const {
    parsedText_ = text;
    parsedSize_ = fontSize;
    parsedColor_ = color;
    runs_.clear();

    int bold = 0, italic = 0;
    std::vector<Vec3> colors{color};
    std::vector<float> sizes{fontSize};
    std::string pending;
    // Closes the pending text as a run in the style currently in force, so it must be called
    // before that style changes. Empty text makes no run.
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun run;
        run.text = std::move(pending);
        run.bold = bold > 0;
        run.italic = italic > 0;
        run.color = colors.back();
        run.fontSize = sizes.back();
        // Consecutive runs in the same style are one run.
        if (!runs_.empty()) {
            TextRun& last = runs_.back();
            if (last.bold == run.bold && last.italic == run.italic && last.color == run.color &&
                last.fontSize == run.fontSize) {
                last.text += run.text;
                pending.clear();
                return;
            }
        }
        runs_.push_back(std::move(run));
        // A moved-from string has unspecified contents, so it is cleared before more text is
        // gathered.
        pending.clear();
    };

    std::string_view s = text;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            pending += s[i++];
            continue;
        }
        size_t close = s.find('>', i + 1);
        // With no '>' left, no later tag can be complete either, so the rest is literal.
        if (close == std::string_view::npos) {
            pending += s.substr(i);
            break;
        }
        std::string_view tag = s.substr(i + 1, close - i - 1);
        bool known = true;
        bool ending = !tag.empty() && tag[0] == '/';
        std::string_view name = ending ? tag.substr(1) : tag;
        std::string_view value;
        // A closing tag keeps any "=" in its name, so "</color=red>" matches nothing and is shown
        // as written.
        if (size_t eq = name.find('='); eq != std::string_view::npos && !ending) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // A tag changes the style of what follows, so the text so far is one run.
        if (name == "b" && value.empty()) {
            flush();
            // Depth is counted rather than flagged: in "<b><b>x</b>y</b>" the y is still bold.
            if (!ending)
                ++bold;
            else if (bold > 0)
                --bold;
        } else if (name == "i" && value.empty()) {
            flush();
            if (!ending)
                ++italic;
            else if (italic > 0)
                --italic;
        } else if (name == "color" && ending) {
            flush();
            // The base colour at the bottom is never popped, so back() stays valid; a surplus
            // closing tag is swallowed without effect.
            if (colors.size() > 1) colors.pop_back();
        } else if (name == "color") {
            if (auto c = ParseColor(value)) {
                flush();
                colors.push_back(*c);
            } else {
                known = false;
            }
        } else if (name == "size" && ending) {
            flush();
            if (sizes.size() > 1) sizes.pop_back();
        } else if (name == "size") {
            if (auto z = ParseSize(value)) {
                flush();
                sizes.push_back(*z);
            } else {
                known = false;
            }
        } else {
            known = false;
        }
        if (known) {
            i = close + 1;
        } else {
            // Only the '<' becomes text and scanning resumes right after it, so in "<<b>" the
            // inner tag still works.
            pending += '<';
            ++i;
        }
    }
    flush();
}

} // namespace sneak
