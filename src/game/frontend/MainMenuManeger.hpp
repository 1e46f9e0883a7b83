#pragma once

#include "game/core/Manager.hpp"
#include "game/frontend/LockedNotice.hpp"
#include "platform/object/Component.hpp"
#include "platform/reflect/Registry.hpp"

#include <string>

namespace sneak::game {

// The main menu's own buttons: play, rate us, more games, exit.
class MainMenuManeger : public Component, public Manager<MainMenuManeger> {
public:
    // The app store's host, a setting of the deployment.
    std::string storeHost;
    // Says on screen where a link went (or that it could not be opened).
    Ref<LockedNotice> linkNotice;

    void OnFirstFrame() override;
    void Play();
    void RateUs();
    void MoreGamesLink();
    void Exit();

    // https://HOST/store/apps/details?id=IDENTIFIER, or empty when the host is not a
    // plain host name.
    static std::string StorePageLink(const std::string& host, const std::string& identifier);

    // Opens through the application (which keeps its link rules) and says so on screen.
    void Open(const std::string& link);

    static void Reflect(TypeBuilder<MainMenuManeger>& t) {
        t.Field("storeHost", &MainMenuManeger::storeHost)
            .Field("linkNotice", &MainMenuManeger::linkNotice);
        t.Op("Play", &MainMenuManeger::Play)
            .Op("RateUs", &MainMenuManeger::RateUs)
            .Op("MoreGamesLink", &MainMenuManeger::MoreGamesLink)
            .Op("Exit", &MainMenuManeger::Exit);
    }
};

} // namespace sneak::game
