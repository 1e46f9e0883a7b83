/*
 * Checks the links, the store host and the ad identifiers that scene data carries, and adds a
 * DataError for each value it refuses. CheckLinks walks the scene for the component types that
 * hold such values and applies one test to each. The link and host tests return the reason for a
 * refusal as text that completes an error message, or an empty string when the value is accepted.
 */
#include "game/core/LinkCheck.hpp"

#include "game/ads/AdsInitializer.hpp"
#include "game/ads/InterstitialAdExample.hpp"
#include "game/ads/RewardedAdsButton.hpp"
#include "game/frontend/MainMenuManeger.hpp"
#include "game/frontend/SharedContentHandler.hpp"
#include "platform/ads/AdsNetworks.hpp"
#include "platform/application/Application.hpp"
#include "platform/log/Printable.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/scene/SceneManager.hpp"

#include <algorithm>
#include <cctype>

namespace sneak::game {

namespace {

// The hosts the menu's links may lead to (and their subdomains). A deployment that moves
// its pages adds its host here, so scene data alone can never send a player elsewhere.
constexpr std::string_view kLinkHosts[] = {"sneakhouse.example"};

bool AllowedHost(std::string_view host) {
    std::string lower(host);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // A longer host is required before looking at the character ahead of the suffix; with equal
    // lengths that index would wrap below zero.
    for (std::string_view allowed : kLinkHosts)
        if (lower == allowed || (lower.size() > allowed.size() && lower.ends_with(allowed) &&
                                 lower[lower.size() - allowed.size() - 1] == '.'))
            return true;
    return false;
}

std::string AllowedList() {
    std::string out;
    for (std::string_view h : kLinkHosts)
        out += (out.empty() ? "" : ", ") + std::string(h);
    return out;
}

// A unit name of the fallback network: as ads.json declares them.
bool PlainName(std::string_view s) {
    // Taking unsigned char matters: isalnum is undefined for the negative values a plain char may
    // hold.
    return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

std::string Quote(std::string_view s) {
    return "\"" + Printable(s, 120) + "\"";
}

} // namespace

bool IsPlainHostName(std::string_view host) {
    // The empty test comes first because front and back need at least one character.
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.back() == '.' ||
        host.find("..") != std::string_view::npos)
        return false;
    // A colon, an at sign or a slash fails here, so a host with a port or a user part is refused.
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; });
}

// The form is tested before the list, so a malformed host is told apart from a well-formed one
// that is not listed. An empty host is refused as well.
std::string StoreHostProblem(std::string_view host) {
    if (!IsPlainHostName(host)) return "is not a plain host name";
    if (!AllowedHost(host)) return "is not one of the game's hosts (" + AllowedList() + ")";
    return {};
}

std::string MenuLinkProblem(std::string_view link) {
    constexpr std::string_view kScheme = "https://";
    if (!link.starts_with(kScheme)) return "is not an https link";
    // Any text from LinkRefusal is handed on unchanged as the reason.
    if (std::string refusal = LinkRefusal(link); !refusal.empty()) return refusal;
    std::string_view rest = link.substr(kScheme.size());
    // The host ends at the first slash, question mark or hash. Without one, find_first_of gives
    // npos and the whole rest is the host. From "name:8080/page" this takes "name:8080", which the
    // next test refuses for its colon.
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (!IsPlainHostName(host)) return "has no plain host name (no user, port or odd bytes)";
    if (!AllowedHost(host)) return "leads to a host that is not the game's (" + AllowedList() + ")";
    // Covers the path and query too, not only the host. As unsigned char, bytes outside ASCII
    // compare as 128 to 255 and are caught by the last test.
    for (unsigned char c : rest)
        if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '`' || c >= 0x80)
            return "holds characters a link never needs";
    return {};
}

namespace {

void CheckLinks(const Scene& scene, DataErrors& errors) {
    // The tag is an empty type_identity value whose only use is to carry the component type into
    // the lambda.
    auto each = [&](auto tag, auto&& visit) {
        using T = typename decltype(tag)::type;
        for (const auto& root : scene.roots) {
            std::vector<T*> found;
            root->GetComponentsInChildren(found, true);
            for (T* c : found) {
                const SceneObject& o = c->Object();
                // The component's place within its object is needed for the data path: the third
                // component gives "/components/2", to which fail adds the field name.
                size_t index = 0;
                for (size_t i = 0; i < o.Components().size(); ++i)
                    if (o.Components()[i].get() == c) index = i;
                const std::string at =
                    DataPathOf(scene, o) + "/components/" + std::to_string(index);
                visit(*c, at, "@" + o.Path());
            }
        }
    };
    auto fail = [&](const std::string& at, const char* field, const std::string& who,
                    std::string_view value, const std::string& why) {
        errors.push_back(
            {scene.file, at + "/" + field, who + " " + field + " " + Quote(value) + " " + why});
    };
    each(std::type_identity<SharedContentHandler>{},
         [&](const SharedContentHandler& c, const std::string& at, const std::string& who) {
             // An empty link is reported too, since it lacks the https scheme.
             if (std::string why = MenuLinkProblem(c.moreGamesLink); !why.empty())
                 fail(at, "moreGamesLink", who, c.moreGamesLink, why);
         });
    each(std::type_identity<MainMenuManeger>{},
         [&](const MainMenuManeger& c, const std::string& at, const std::string& who) {
             if (std::string why = StoreHostProblem(c.storeHost); !why.empty())
                 fail(at, "storeHost", who, c.storeHost, why);
         });
    each(std::type_identity<AdsInitializer>{},
         [&](const AdsInitializer& c, const std::string& at, const std::string& who) {
             // An empty identifier passes without a report, unlike an empty link or store host;
             // the same holds for the unit names below.
             if (!c.GameId.empty() && !ads::FallbackNetwork::ValidAppId(c.GameId))
                 fail(at, "GameId", who, c.GameId,
                      "is not an application identifier (1 to 64 "
                      "letters and digits)");
         });
    // Generic so that one test serves both ad component types, which each have an _adUnitId.
    auto unit = [&](const auto& c, const std::string& at, const std::string& who) {
        if (!c._adUnitId.empty() && !PlainName(c._adUnitId))
            fail(at, "_adUnitId", who, c._adUnitId,
                 "is not a unit name (1 to 64 letters, digits, _ and -)");
    };
    each(std::type_identity<InterstitialAdExample>{}, unit);
    each(std::type_identity<RewardedAdsButton>{}, unit);
}

} // namespace

void AddLinkCheck() {
    // Only registers the check; CheckLinks itself runs when SceneManager calls it with a scene.
    SceneManager::AddCheckValidator("links and ad identifiers", CheckLinks);
}

} // namespace sneak::game
