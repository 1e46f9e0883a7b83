/*
 * Reads the ads deployment file into a local Deployment and checks its unit and application
 * identifiers, collecting the problems as path and reason pairs. It carries on past a bad field,
 * so one run can report several mistakes. The result replaces deployment_ and the fallback units
 * are declared only when no problem was found, so a failed load leaves the ads system as it was.
 */
#include "platform/ads/AdsNetworks.hpp"
#include "platform/log/Printable.hpp"
#include "platform/reflect/JsonFile.hpp"

namespace sneak::ads {

bool AdsSystem::LoadDeployment(const std::filesystem::path& assetDir, DataErrors& errors) {
    const std::filesystem::path file = assetDir / Deployment::kFile;
    nlohmann::json j;
    if (!ReadJsonFile(file, "ads deployment file", j, errors)) return false;
    // The list may already hold errors from other files, so success is judged by growth: with 2
    // entries on arrival and 2 bad fields here, the size is 4 against 2 and the load fails.
    const size_t before = errors.size();
    auto fail = [&](std::string path, std::string reason) {
        errors.push_back({file.string(), std::move(path), std::move(reason)});
    };
    // On a bad value the output string stays empty, and the format checks below skip empty
    // strings, so a missing field is reported once and not twice.
    auto text = [&](const nlohmann::json& parent, const char* key, std::string path,
                    std::string& out) {
        auto it = parent.find(key);
        if (it == parent.end() || !it->is_string() || it->get<std::string>().empty())
            fail(path + "/" + key, "needs a non-empty string");
        else
            out = it->get<std::string>();
    };
    Deployment d;
    if (!j.is_object()) {
        // An empty path points at the whole document, as in a JSON pointer.
        fail("", "must be an object with \"primary\" and \"fallback\"");
        return false;
    }
    const auto primary = j.find("primary");
    if (primary == j.end() || !primary->is_object()) {
        fail("/primary", "needs an object with \"interstitial\" and \"rewarded\"");
    } else {
        text(*primary, "interstitial", "/primary", d.interstitialUnit);
        text(*primary, "rewarded", "/primary", d.rewardedUnit);
        for (const auto& [key, id] : {std::pair{"interstitial", &d.interstitialUnit},
                                      std::pair{"rewarded", &d.rewardedUnit}})
            if (!id->empty() && !MobileAds::ValidUnitId(*id))
                fail(std::string("/primary/") + key,
                     "\"" + Printable(*id, 120) +
                         "\" is not a unit identifier (pub-16 digits/10 digits)");
    }
    const auto fallback = j.find("fallback");
    if (fallback == j.end() || !fallback->is_object()) {
        fail("/fallback", "needs an object with \"appId\" and \"units\"");
    } else {
        text(*fallback, "appId", "/fallback", d.fallbackAppId);
        if (!d.fallbackAppId.empty() && !FallbackNetwork::ValidAppId(d.fallbackAppId))
            fail("/fallback/appId", "\"" + Printable(d.fallbackAppId, 120) +
                                        "\" is not an application identifier (1 to 64 letters "
                                        "and digits)");
        const auto units = fallback->find("units");
        if (units == fallback->end() || !units->is_object()) {
            fail("/fallback/units",
                 "needs an object of unit name to \"interstitial\" or \"rewarded\"");
        } else {
            // An empty object passes and simply declares no units.
            for (const auto& [name, kind] : units->items()) {
                if (kind == "interstitial")
                    d.fallbackUnits[name] = AdKind::Interstitial;
                else if (kind == "rewarded")
                    d.fallbackUnits[name] = AdKind::Rewarded;
                else
                    fail("/fallback/units/" + JsonPointerKey(name),
                         "needs \"interstitial\" or \"rewarded\"");
            }
        }
    }
    if (errors.size() != before) return false;
    deployment_ = std::move(d);
    // The loop reads deployment_ because d has just been moved from.
    for (const auto& [name, kind] : deployment_.fallbackUnits)
        fallback_.DeclareUnit(name, kind);
    return true;
}

} // namespace sneak::ads
