#include "game/GameTypes.hpp"

#include "game/ads/AdsInitializer.hpp"
#include "game/ads/InterstitialAdExample.hpp"
#include "game/ads/MonetisationScript.hpp"
#include "game/ads/RewardedAdsButton.hpp"
#include "game/ads/watchVideoManager.hpp"
#include "game/ai/DoorController.hpp"
#include "game/ai/DoorController2.hpp"
#include "game/ai/DoorRotate.hpp"
#include "game/ai/EnemyController.hpp"
#include "game/ai/NavPointCheck.hpp"
#include "game/frontend/LevelSelection.hpp"
#include "game/frontend/MainMenuManeger.hpp"
#include "game/frontend/MenuSceneLink.hpp"
#include "game/frontend/SharedContentHandler.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/frontend/SplashManager.hpp"
#include "game/frontend/ZombieLevelPicker.hpp"
#include "game/frontend/level.hpp"
#include "game/gameplay/AddComponents.hpp"
#include "game/gameplay/AutoDestroy.hpp"
#include "game/gameplay/CutSceneTask.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/InteractableObjects.hpp"
#include "game/gameplay/LevelHandler.hpp"
#include "game/gameplay/PerfomTasks.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "game/gameplay/PlayerHandler2.hpp"
#include "game/gameplay/UIManager.hpp"
#include "game/zombie/ZombieChaser.hpp"
#include "game/zombie/ZombieManager.hpp"
#include "platform/PlatformTypes.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

void RegisterAllTypes() {
    RegisterPlatformTypes();
    Registry& r = Registry::Get();
    r.Register<SplashManager>("SplashManager");
    r.Register<SharedContentHandler>("SharedContentHandler");
    r.Register<MainMenuManeger>("MainMenuManeger");
    r.Register<LevelSelection>("LevelSelection");
    r.Register<level>("level");
    r.Register<SoundManager>("SoundManager");
    r.Register<ZombieLevelPicker>("ZombieLevelPicker");
    r.Register<MenuSceneLink>("MenuSceneLink");
    r.Register<ZombieManager>("ZombieManager");
    r.Register<ZombieChaser>("ZombieChaser");
    r.Register<ZombieGoal>("ZombieGoal");
    r.Register<LevelHandler>("LevelHandler");
    r.Register<GameManager>("GameManager");
    r.Register<UIManager>("UIManager");
    r.Register<MonetisationScript>("MonetisationScript");
    r.Register<AdsInitializer>("AdsInitializer");
    r.Register<InterstitialAdExample>("InterstitialAdExample");
    r.Register<RewardedAdsButton>("RewardedAdsButton");
    r.Register<watchVideoManager>("watchVideoManager");
    r.Register<WinLoseAd>("WinLoseAd");
    RegisterAdScenarioCommands();
    AddNavPointCheck();
    r.Register<PerfomTasks>("PerfomTasks");
    r.Register<CutSceneTask>("CutSceneTask");
    r.Register<AddComponents>("AddComponents");
    r.Register<AutoDestroy>("AutoDestroy");
    r.Register<EnemyController>("EnemyController");
    r.Register<DoorController>("DoorController");
    r.Register<DoorController2>("DoorController2");
    r.Register<DoorRotate>("DoorRotate");
    r.Register<InteractableObjects>("InteractableObjects");
    r.Register<PlayerHandler>("PlayerHandler");
    r.Register<PlayerHandler2>("PlayerHandler2");
}

} // namespace sneak::game
