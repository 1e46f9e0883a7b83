// A settings file as the desktop reads it at start: whatever the bytes, reading never
// crashes or recurses without bound, the problem it reports is one short, escaped line,
// and the settings it keeps write out and read back the same.

#include "FuzzSupport.hpp"

#include "client/Settings.hpp"

#include <cstdint>
#include <cstdlib>

using namespace sneak;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzz::TempDir() / "settings.json";
    std::error_code ec;
    std::filesystem::remove_all(fuzz::TempDir(), ec);
    std::filesystem::create_directories(fuzz::TempDir(), ec);
    fuzz::WriteFile(file, reinterpret_cast<const char*>(data), size);

    client::SettingsLoad first = client::LoadSettings(file);
    // Quoted excerpts stay short, whatever the file holds.
    if (first.problem.size() > 2048) std::abort();
    for (unsigned char c : first.problem)
        if (c < 0x20 || c == 0x7f) std::abort();

    std::string error;
    if (!client::SaveSettings(file, first.settings, error)) std::abort();
    client::SettingsLoad again = client::LoadSettings(file);
    if (!again.problem.empty()) std::abort();
    std::string error2;
    const std::filesystem::path second = fuzz::TempDir() / "second.json";
    if (!client::SaveSettings(second, again.settings, error2)) std::abort();
    // What was kept survives a round trip byte for byte.
    std::ifstream a(file, std::ios::binary), b(second, std::ios::binary);
    std::string ta(std::istreambuf_iterator<char>(a), {}),
        tb(std::istreambuf_iterator<char>(b), {});
    if (ta != tb) std::abort();
    return 0;
}
