// Rich-text markup: any text parses, and what is shown is never longer than what was
// written (markup only ever removes tags).

#include "platform/ui/RichText.hpp"

#include <cstdint>
#include <cstdlib>

using namespace sneak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RichText label;
    label.text.assign(reinterpret_cast<const char*>(data), size);
    std::string plain = label.PlainText();
    if (plain.size() > label.text.size()) std::abort();
    for (const TextRun& run : label.Runs())
        if (!(run.fontSize > 0)) std::abort();
    // A second parse of the same text gives the same runs.
    if (label.PlainText() != plain) std::abort();
    return 0;
}
