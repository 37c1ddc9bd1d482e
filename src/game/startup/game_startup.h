#pragma once
// Where the game plugs into the platform. The bindings hand the game's implementations to the
// platform modules at the app's start-up stages, in a fixed order; InstallGame hooks them on an
// app together with the director's game steps, the prefab tags and the scenes, so that
// `app.RunStartup()` and loading "SplashScene" start the whole game.

namespace host {
class App;
}

namespace game {

// One operation per start-up stage; each runs once per app.
struct RuntimeGeneratedInitializer {
    static void SubsystemRegistration();
    static void AfterAssembliesLoaded();
    static void BeforeSplashScreen();
    // The module contexts, in the order the platform initialises them: the platform's own, then
    // the item catalogue with the wallet.
    static void BeforeSceneLoad();
    static void AfterSceneLoad();
};

// The first run's starting coins and lives. The end of the first run is stored in the same write
// as the wallet, so that a run killed after the grant neither loses it nor gets it again.
void GrantFirstRun();
// Ads serve the popups' interstitials and the rewarded videos, and read the wallet and the store.
void InstallAdHooks(host::App& app);

// What the player reads, once a run, when progress could not be written out.
inline constexpr const char* kSaveFailureText = "Your progress can't be saved";
// How long it stays before it fades.
inline constexpr double kSaveFailureSeconds = 3.0;

// Hooks everything above on `app` (before its RunStartup) and registers the scenes.
void InstallGame(host::App& app);

// Every prefab type of the game's screens on `app`'s library, for tools that draw them without
// starting the game.
void RegisterGameComponents(host::App& app);

}  // namespace game
