/*
 * Carries out the parts of Application that need checks: links, the identifier and the platform
 * name. A link goes through LinkRefusal first; one that passes is recorded and then handed to the
 * opener, if one is set, and SpawnLinkOpener starts a child process for it. The setters change
 * state only once their input has passed, so a failed call leaves the old value in place.
 */
#include "platform/application/Application.hpp"

#include "platform/log/Log.hpp"
#include "platform/log/Printable.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

// Handed to posix_spawnp so that the child inherits this process's environment.
extern char** environ;

namespace sneak {

namespace {

// Chosen at compile time and only the starting value; SetPlatform can replace it at run time.
PlatformKind BuildPlatform() {
#if defined(__ANDROID__)
    return PlatformKind::Android;
#elif defined(__APPLE__)
    return PlatformKind::MacOS;
#elif defined(_WIN32)
    return PlatformKind::Windows;
#else
    return PlatformKind::Linux;
#endif
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Outside text quoted in a log line or an error is cut to this many bytes.
constexpr size_t kQuotedLimit = 200;

} // namespace

std::string LinkRefusal(std::string_view url) {
    size_t colon = url.find(':');
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // A link without a colon has an empty scheme and stops here, so colon + 1 below never starts
    // from npos.
    if (scheme != "http" && scheme != "https") return "only http and https links are opened";
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//" || rest.size() < 3 || rest[2] == '/')
        return "the link names no host";
    // Read as unsigned so that bytes from 0x80 up pass; as signed chars they would be negative and
    // count as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "the link holds spaces or control characters";
    return {};
}

Application::Application() : platform_(BuildPlatform()) {}

bool Application::OpenLink(std::string_view url) {
    std::string refusal = LinkRefusal(url);
    if (!refusal.empty()) {
        Log::Error("refused to open link \"" + Printable(url, kQuotedLimit) + "\": " + refusal);
        return false;
    }
    // The oldest entry makes room: the 65th accepted link drops the first, and WasOpened then no
    // longer finds it.
    if (opened_.size() >= kOpenedLinksKept) opened_.erase(opened_.begin());
    opened_.emplace_back(url);
    if (opener_) opener_->Open(opened_.back());
    return true;
}

bool Application::WasOpened(std::string_view url) const {
    return std::find(opened_.begin(), opened_.end(), url) != opened_.end();
}

bool Application::SetIdentifier(std::string_view id, std::string& error) {
    int parts = 0;
    size_t start = 0;
    // The bound includes id.size() so that a trailing dot yields an empty last part: "a.b." ends
    // with start at 4, its length, and is refused. An empty identifier fails the same way.
    while (start <= id.size()) {
        size_t dot = id.find('.', start);
        std::string_view part =
            id.substr(start, dot == std::string_view::npos ? id.npos : dot - start);
        if (part.empty() || !IsLetter(part[0]) ||
            !std::all_of(part.begin(), part.end(),
                         [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; })) {
            error = "bad application identifier \"" + Printable(id, kQuotedLimit) +
                    "\": dot-separated parts of letters, digits and _, each starting with a "
                    "letter";
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts < 2) {
        error = "bad application identifier \"" + Printable(id, kQuotedLimit) +
                "\": at least two parts";
        return false;
    }
    identifier_ = std::string(id);
    return true;
}

std::string_view Application::PlatformName() const {
    // The enum value is the index, so the names must stay in the order of the enumerators;
    // SetPlatform relies on the same match in reverse.
    return EnumNames<PlatformKind>::names[size_t(platform_)];
}

std::span<const char* const> Application::PlatformNames() {
    return EnumNames<PlatformKind>::names;
}

bool Application::SetPlatform(std::string_view name, std::string& error) {
    const auto& names = EnumNames<PlatformKind>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) {
            platform_ = PlatformKind(i);
            return true;
        }
    std::string list;
    for (const char* n : names)
        list += (list.empty() ? "" : ", ") + std::string(n);
    error = "unknown platform \"" + Printable(name, kQuotedLimit) + "\" (one of " + list + ")";
    return false;
}

void SpawnLinkOpener::Open(const std::string& url) {
    // argv for the child; the strings outlive the call since spawning copies them.
    std::string program = program_;
    std::string link = url;
    char* argv[] = {program.data(), link.data(), nullptr};
    pid_t pid = 0;
    // Looks the program up on PATH and returns the error number itself, which is why rc and not
    // errno goes to strerror.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error("cannot start " + program_ + " for link \"" + url + "\": " + std::strerror(rc));
        return;
    }
    // Browsers may keep the opener waiting; reap it off the frame thread.
    try {
        // The pid is captured by value because the detached thread can outlive this call.
        std::thread([pid] {
            int status = 0;
            // A signal can interrupt the wait before the child ends, so only EINTR retries; any
            // other failure ends the loop.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& e) {
        // No thread to spare: the child stays unreaped until the game exits.
        Log::Error(std::string("cannot watch ") + program_ + " for link \"" + url +
                   "\": " + e.what());
    }
}

} // namespace sneak
