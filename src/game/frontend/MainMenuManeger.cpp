/*
 * Handles the main menu's buttons, leaning on SharedContentHandler for the click sound, the panel
 * switch and the more-games link. Both link buttons end in Open, which hands the link to the
 * application and reports the outcome through linkNotice. The store link is built here from
 * storeHost and the application's identifier, while the other is taken from the hub as it stands.
 */
#include "game/frontend/MainMenuManeger.hpp"

#include "game/core/ComponentHelpers.hpp"
#include "game/core/LinkCheck.hpp"
#include "game/frontend/SharedContentHandler.hpp"
#include "platform/application/Application.hpp"
#include "platform/log/Log.hpp"
#include "platform/log/Printable.hpp"

#include <algorithm>
#include <cctype>

namespace sneak::game {

namespace {
// Logs the missing hub under the operation's name, so callers only test for null.
SharedContentHandler* Hub(const char* operation) {
    SharedContentHandler* hub = SharedContentHandler::instance.Get();
    if (!hub)
        Log::Error(std::string("MainMenuManeger.") + operation + ": no live SharedContentHandler");
    return hub;
}
} // namespace

std::string MainMenuManeger::StorePageLink(const std::string& host, const std::string& identifier) {
    // The empty string is the failure signal that RateUs tests before opening anything.
    if (!IsPlainHostName(host)) return {};
    // The identifier is letters, digits, '_' and '.' (the application checks it), so it
    // needs no escaping in a query.
    return "https://" + host + "/store/apps/details?id=" + identifier;
}

void MainMenuManeger::OnFirstFrame() {
    ClaimInstance();
}

void MainMenuManeger::Play() {
    if (SharedContentHandler* hub = Hub("Play")) hub->Go_To_LevelSelection_From_MainMenu();
}

void MainMenuManeger::RateUs() {
    if (SharedContentHandler* hub = Hub("RateUs")) hub->PlayClick();
    Application* app = Service<Application>();
    if (!app) return;
    const std::string link = StorePageLink(storeHost, app->Identifier());
    if (link.empty()) {
        Log::Error("MainMenuManeger.RateUs: storeHost \"" + Printable(storeHost, 120) +
                   "\" is not a host name");
        if (LockedNotice* say = linkNotice.Get()) say->Say("That link could not be opened");
        return;
    }
    Open(link);
}

void MainMenuManeger::MoreGamesLink() {
    // The link itself lives on the hub, so without one there is nothing to open; RateUs and Exit
    // lose only the click and carry on.
    SharedContentHandler* hub = Hub("MoreGamesLink");
    if (!hub) return;
    hub->PlayClick();
    Open(hub->moreGamesLink);
}

void MainMenuManeger::Open(const std::string& link) {
    Application* app = Service<Application>();
    // A missing application counts as a failed opening, so the player still gets an answer on
    // screen.
    const bool opened = app && app->OpenLink(link);
    if (LockedNotice* say = linkNotice.Get())
        say->Say(opened ? "Opened in your browser: " + link : "That link could not be opened");
}

void MainMenuManeger::Exit() {
    if (SharedContentHandler* hub = Hub("Exit")) hub->PlayClick();
    if (Application* app = Service<Application>()) app->Quit();
}

} // namespace sneak::game
