/*
 * Enters the game's component classes, scenario command and scene checks, and joins them to the
 * platform's own registrations in RegisterAll. The type list pairs a class with a string through
 * the Registry that Registry::Get() returns, and the long include list serves it: each Register
 * call needs its class declared. The functions keep no state of their own and return nothing. A
 * new component needs both its header and a line in the type list.
 */
#include "game/GameTypes.hpp"

#include "game/ads/AdsInitializer.hpp"
#include "game/ads/InterstitialAdExample.hpp"
#include "game/ads/MonetisationScript.hpp"
#include "game/ads/NoVideoHint.hpp"
#include "game/ads/RewardedAdsButton.hpp"
#include "game/ads/WinLoseAd.hpp"
#include "game/ads/watchVideoManager.hpp"
#include "game/ai/DoorController.hpp"
#include "game/ai/DoorController2.hpp"
#include "game/ai/DoorRotate.hpp"
#include "game/ai/EnemyController.hpp"
#include "game/ai/EnemyController2.hpp"
#include "game/ai/EnemyHealthDamage.hpp"
#include "game/ai/NavPointCheck.hpp"
#include "game/core/LinkCheck.hpp"
#include "game/frontend/LevelSelection.hpp"
#include "game/frontend/LockedNotice.hpp"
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
#include "game/gameplay/PrankCheck.hpp"
#include "game/gameplay/UIManager.hpp"
#include "game/sequences/ActionTrigger.hpp"
#include "game/sequences/Activity.hpp"
#include "game/sequences/ActivityManager.hpp"
#include "game/sequences/ButtonEventsAssign.hpp"
#include "game/sequences/ButtonInvoker.hpp"
#include "game/sequences/CameraFocus.hpp"
#include "game/sequences/CameraManager.hpp"
#include "game/sequences/CameraPos.hpp"
#include "game/sequences/ConditionalTriggerEvents.hpp"
#include "game/sequences/DelayTriggerEvent.hpp"
#include "game/sequences/DialogueTrigger.hpp"
#include "game/sequences/EventTriggers.hpp"
#include "game/sequences/EventTriggersDelay.hpp"
#include "game/sequences/Fading.hpp"
#include "game/sequences/FreeLookControl.hpp"
#include "game/sequences/GameManager1.hpp"
#include "game/sequences/GenerateColliders.hpp"
#include "game/sequences/LookAtTrigger.hpp"
#include "game/sequences/MakeChildEvent.hpp"
#include "game/sequences/PhotoCamera.hpp"
#include "game/sequences/SequenceChecks.hpp"
#include "game/sequences/Strings.hpp"
#include "game/sequences/TimelineController.hpp"
#include "game/sequences/TimelineEvents.hpp"
#include "game/sequences/TimelineHandler.hpp"
#include "game/sequences/TimelineManager.hpp"
#include "game/sequences/TouchHandler.hpp"
#include "game/sequences/TriggerEvents.hpp"
#include "game/sequences/UIManager1.hpp"
#include "game/sequences/m_AnimatorSetBool.hpp"
#include "game/zombie/ZombieChaser.hpp"
#include "game/zombie/ZombieGate.hpp"
#include "game/zombie/ZombieGoal.hpp"
#include "game/zombie/ZombieManager.hpp"
#include "platform/PlatformTypes.hpp"
#include "platform/reflect/Registry.hpp"

namespace sneak::game {

void RegisterGameTypes() {
    // Held by reference so that the calls below fill the shared registry; entries made in a local
    // copy would be lost on return. The string is plain text to the compiler: renaming a class
    // without its string still builds, and the type then goes by a name that differs from the
    // code.
    Registry& r = Registry::Get();
    r.Register<SplashManager>("SplashManager");
    r.Register<SharedContentHandler>("SharedContentHandler");
    r.Register<MainMenuManeger>("MainMenuManeger");
    r.Register<LevelSelection>("LevelSelection");
    // Lower case in both the class and the string; `Level` would be another name.
    r.Register<level>("level");
    r.Register<SoundManager>("SoundManager");
    r.Register<LockedNotice>("LockedNotice");
    r.Register<ZombieLevelPicker>("ZombieLevelPicker");
    r.Register<MenuSceneLink>("MenuSceneLink");
    r.Register<ZombieManager>("ZombieManager");
    r.Register<ZombieChaser>("ZombieChaser");
    r.Register<ZombieGoal>("ZombieGoal");
    r.Register<ZombieGate>("ZombieGate");
    r.Register<LevelHandler>("LevelHandler");
    r.Register<GameManager>("GameManager");
    r.Register<UIManager>("UIManager");
    // The ad components depend on one another through static members. AdsInitializer finds
    // InterstitialAdExample and RewardedAdsButton by their `instance` and starts their loads,
    // while the `ads expect` command asks MonetisationScript about the primary network and those
    // two about the fallback.
    r.Register<MonetisationScript>("MonetisationScript");
    r.Register<AdsInitializer>("AdsInitializer");
    r.Register<InterstitialAdExample>("InterstitialAdExample");
    r.Register<RewardedAdsButton>("RewardedAdsButton");
    r.Register<NoVideoHint>("NoVideoHint");
    r.Register<watchVideoManager>("watchVideoManager");
    r.Register<WinLoseAd>("WinLoseAd");
    r.Register<PerfomTasks>("PerfomTasks");
    r.Register<CutSceneTask>("CutSceneTask");
    r.Register<AddComponents>("AddComponents");
    r.Register<AutoDestroy>("AutoDestroy");
    r.Register<EnemyController>("EnemyController");
    // A separate class from GameManager above, with its own header under sequences. The same holds
    // for UIManager1 and for the names ending in 2 further down, so the digit must stay in the
    // string or two classes would claim one name.
    r.Register<GameManager1>("GameManager1");
    r.Register<ActivityManager>("ActivityManager");
    r.Register<Activity>("Activity");
    r.Register<UIManager1>("UIManager1");
    r.Register<Strings>("Strings");
    r.Register<CameraManager>("CameraManager");
    r.Register<CameraFocus>("CameraFocus");
    r.Register<CameraPos>("CameraPos");
    r.Register<ActionTrigger>("ActionTrigger");
    r.Register<EventTriggers>("EventTriggers");
    r.Register<ConditionalTriggerEvents>("ConditionalTriggerEvents");
    r.Register<ButtonInvoker>("ButtonInvoker");
    r.Register<TimelineEvents>("TimelineEvents");
    r.Register<TimelineHandler>("TimelineHandler");
    r.Register<TouchHandler>("TouchHandler");
    r.Register<FreeLookControl>("FreeLookControl");
    r.Register<TriggerEvents>("TriggerEvents");
    r.Register<LookAtTrigger>("LookAtTrigger");
    r.Register<PhotoCamera>("PhotoCamera");
    r.Register<MakeChildEvent>("MakeChildEvent");
    r.Register<DelayTriggerEvent>("DelayTriggerEvent");
    r.Register<EventTriggersDelay>("EventTriggersDelay");
    r.Register<ButtonEventsAssign>("ButtonEventsAssign");
    r.Register<DialogueTrigger>("DialogueTrigger");
    r.Register<GenerateColliders>("GenerateColliders");
    r.Register<Fading>("Fading");
    r.Register<TimelineManager>("TimelineManager");
    r.Register<TimelineController>("TimelineController");
    // The one entry that passes a second template argument, StateHook; the others use the
    // one-argument form, so take one of those as the pattern for an ordinary component.
    r.Register<m_AnimatorSetBool, StateHook>("m_AnimatorSetBool");
    r.Register<EnemyController2>("EnemyController2");
    r.Register<EnemyHealthDamage>("EnemyHealthDamage");
    r.Register<DoorController>("DoorController");
    r.Register<DoorController2>("DoorController2");
    r.Register<DoorRotate>("DoorRotate");
    r.Register<InteractableObjects>("InteractableObjects");
    r.Register<PlayerHandler>("PlayerHandler");
    r.Register<PlayerHandler2>("PlayerHandler2");
}

// Reaches the `ads` command in AdsCommands.cpp. A further game command has to be called from here
// to be part of RegisterAll.
void RegisterGameCommands() {
    RegisterAdScenarioCommands();
}

// Each check is added by a function from its own header; this one only gathers them and sets their
// order.
void AddGameChecks() {
    AddNavPointCheck();
    AddSequenceChecks();
    AddPrankCheck();
    AddLinkCheck();
}

// Within each step the platform's half runs before the game's. No flag here remembers an earlier
// call, so the promise that a repeat changes nothing rests on every function called below
// accepting the same entries twice.
void RegisterAll() {
    RegisterPlatformTypes();
    RegisterGameTypes();
    RegisterPlatformCommands();
    RegisterGameCommands();
    AddPlatformChecks();
    AddGameChecks();
}

} // namespace sneak::game
