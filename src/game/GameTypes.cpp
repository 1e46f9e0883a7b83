#include "game/GameTypes.hpp"

#include "game/ads/MonetisationScript.hpp"
#include "game/ai/DoorController.hpp"
#include "game/ai/DoorController2.hpp"
#include "game/ai/DoorRotate.hpp"
#include "game/ai/EnemyController.hpp"
#include "game/ai/NavPointCheck.hpp"
#include "game/frontend/SplashManager.hpp"
#include "game/gameplay/AddComponents.hpp"
#include "game/gameplay/AutoDestroy.hpp"
#include "game/gameplay/CutSceneTask.hpp"
#include "game/gameplay/GameManager.hpp"
#include "game/gameplay/InteractableObjects.hpp"
#include "game/gameplay/LevelHandler.hpp"
#include "game/gameplay/PerfomTasks.hpp"
#include "game/gameplay/PlayerHandler.hpp"
#include "game/gameplay/PlayerHandler2.hpp"
#include "game/gameplay/PrankCheck.hpp"
#include "game/gameplay/UIManager.hpp"
#include "platform/PlatformTypes.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

void RegisterAllTypes() {
    RegisterPlatformTypes();
    Registry& r = Registry::Get();
    r.Register<SplashManager>("SplashManager");
    r.Register<LevelHandler>("LevelHandler");
    r.Register<GameManager>("GameManager");
    r.Register<UIManager>("UIManager");
    r.Register<MonetisationScript>("MonetisationScript");
    RegisterAdScenarioCommands();
    AddNavPointCheck();
    AddPrankCheck();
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
