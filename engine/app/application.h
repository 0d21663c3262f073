#pragma once
// Process-wide application settings and queries: loading priority and profiler, platform, language and
// culture, network reachability, opening links, a stable device id, memory hooks and the quit request.
// Each concern is a small type of its own (CulturePreference, Reachability, UrlOpener, DeviceIdentity);
// these calls reach the process's one instance of each. Frame rate and running in the background are the
// main loop's (MainLoop), the one place the frames are paced. Main thread only. Tests override the
// environment-dependent answers and reset with ResetToDefaults().

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/device_identity.h"
#include "engine/app/network_interfaces.h"
#include "engine/app/url_opener.h"
#include "engine/base/event.h"

namespace engine {

enum class LoadingPriority { Low, BelowNormal, Normal, High };

enum class PlatformKind { Linux, Windows, MacOS, Android, IOS, Web };

const char* PlatformKindName(PlatformKind kind);

class Application {
  public:
    static constexpr const char* DEFAULT_URL_OPENER = UrlOpener::DEFAULT_PROGRAM;
    static constexpr const char* DEVICE_ID_FILE_NAME = DeviceIdentity::ID_FILE_NAME;

    static LoadingPriority BackgroundLoadingPriority();
    static void SetBackgroundLoadingPriority(LoadingPriority priority);
    static bool ProfilerEnabled();
    static void SetProfilerEnabled(bool enabled);

    // Fixed when the program is built.
    static constexpr PlatformKind Platform() {
#if defined(__EMSCRIPTEN__)
        return PlatformKind::Web;
#elif defined(__ANDROID__)
        return PlatformKind::Android;
#elif defined(__APPLE__) && defined(__ENVIRONMENT_IPHONE_OS_VERSION_MIN_REQUIRED__)
        return PlatformKind::IOS;
#elif defined(__APPLE__)
        return PlatformKind::MacOS;
#elif defined(_WIN32)
        return PlatformKind::Windows;
#else
        return PlatformKind::Linux;
#endif
    }
    static constexpr bool IsMobilePlatform() {
        return Platform() == PlatformKind::Android || Platform() == PlatformKind::IOS;
    }

    // "English", "Russian", ... from the process locale (LC_ALL, LC_MESSAGES, LANG; in a browser its first
    // preferred language); "English" when the locale names no known language.
    static std::string SystemLanguage();
    // "English (United States)", "Russian (Russia)", ... from the same locale.
    static std::string CultureDisplayName();
    // Stands in for the process locale ("ru_RU.UTF-8"); none returns to the environment.
    static void SetLocaleOverride(std::optional<std::string> locale);
    // A language chosen by the player or a flag; the culture then reads as that language's usual one.
    static void SetLanguageOverride(std::optional<std::string> languageName);

    // From the network interfaces; in a browser from its online state.
    static NetworkReachability InternetReachability();
    static void SetReachabilityOverride(std::optional<NetworkReachability> reachability);

    // Opens an http, https or mailto link in the system's handler, started directly (no shell) with the
    // link as its one argument; in a browser in a new tab without access to the game's page. Anything else
    // is logged and refused. Returns whether it was handed on.
    static bool OpenURL(std::string_view url);
    static bool IsAllowedURL(std::string_view url);
    // The last link OpenURL accepted, whether or not launching is enabled.
    static const std::string& LastOpenedURL();
    static void SetURLLaunchEnabled(bool enabled);
    static void SetURLOpener(std::string program);
    // Waits for every started opener to end; for tests and shutdown.
    static void WaitForURLOpeners();

    // Where the store and other per-player files live; defaults to the store's default folder.
    static std::filesystem::path DataFolder();
    static void SetDataFolder(std::optional<std::filesystem::path> folder);

    // Stable for this device and user: a hash of the machine id, else a random id kept in the data folder.
    // Computed once per process (again after the salt changes).
    static const std::string& DeviceUniqueIdentifier();
    // Mixed into the machine id before hashing; the program sets its own once at start.
    static void SetDeviceIdSalt(std::string salt);
    static std::string ComputeDeviceIdentifier(const std::vector<std::filesystem::path>& machineIdFiles,
                                               const std::filesystem::path& dataFolder);

    // Asks holders of caches to drop what they can.
    static void CollectUnused();
    static Event<>& CollectingUnused();
    // Raises UnloadingUnusedAssets, then unloads the shared resources' unused entries.
    static void UnloadUnusedAssets();
    static Event<>& UnloadingUnusedAssets();

    static void Quit();
    static bool IsQuitRequested();
    static void CancelQuit();

    // Settings, overrides, the quit request and the cached device id back to their start values;
    // subscribers stay.
    static void ResetToDefaults();
};

}  // namespace engine
