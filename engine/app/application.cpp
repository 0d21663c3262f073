/*
 * Gives the engine one process-wide access point for language, reachability, URL opening, device
 * identity, unloading and quitting. Most calls forward to a member of a single shared state object
 * created on first use. The collect and unload events live outside that object, so resetting the
 * state leaves their listeners subscribed. Nothing here takes a lock, so callers on several
 * threads must arrange their own order.
 */
#include "engine/app/application.h"

#include "engine/app/culture.h"
#include "engine/base/enum_names.h"
#include "engine/resources/resources.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A new platform kind needs its own row here for the name lookup to find it.
constexpr EnumName<PlatformKind> PLATFORM_KIND_NAMES[] = {
    {PlatformKind::Linux, "Linux"},     {PlatformKind::Windows, "Windows"}, {PlatformKind::MacOS, "MacOS"},
    {PlatformKind::Android, "Android"}, {PlatformKind::IOS, "IOS"},         {PlatformKind::Web, "Web"},
};

// Switches the host sets at start; nothing in this engine acts on them yet.
struct EngineSwitches {
    LoadingPriority loadingPriority = LoadingPriority::Normal;
    bool profilerEnabled = false;
};

// The process's one instance of each concern.
struct State {
    EngineSwitches switches;
    CulturePreference culture;
    Reachability reachability;
    UrlOpener urls;
    DeviceIdentity device;
    bool quitRequested = false;
};

State& TheState() {
    // Built on the first call, so code running during static initialisation can use it whatever
    // the order of the source files.
    static State state;
    return state;
}

Event<>& GarbageEvent() {
    static Event<> event;
    return event;
}

Event<>& UnloadEvent() {
    static Event<> event;
    return event;
}

}  // namespace

const char* PlatformKindName(PlatformKind kind) {
    return NameOf(kind, PLATFORM_KIND_NAMES);
}

LoadingPriority Application::BackgroundLoadingPriority() {
    return TheState().switches.loadingPriority;
}
void Application::SetBackgroundLoadingPriority(LoadingPriority priority) {
    TheState().switches.loadingPriority = priority;
}
bool Application::ProfilerEnabled() {
    return TheState().switches.profilerEnabled;
}
void Application::SetProfilerEnabled(bool enabled) {
    TheState().switches.profilerEnabled = enabled;
}

std::string Application::SystemLanguage() {
    return TheState().culture.Language();
}
std::string Application::CultureDisplayName() {
    return TheState().culture.DisplayName();
}
void Application::SetLocaleOverride(std::optional<std::string> locale) {
    TheState().culture.SetLocaleOverride(std::move(locale));
}
void Application::SetLanguageOverride(std::optional<std::string> languageName) {
    TheState().culture.SetLanguageOverride(std::move(languageName));
}

NetworkReachability Application::InternetReachability() {
    return TheState().reachability.Current();
}
void Application::SetReachabilityOverride(std::optional<NetworkReachability> reachability) {
    TheState().reachability.SetOverride(reachability);
}

bool Application::IsAllowedURL(std::string_view url) {
    return UrlOpener::IsAllowed(url);
}
bool Application::OpenURL(std::string_view url) {
    return TheState().urls.Open(url);
}
const std::string& Application::LastOpenedURL() {
    // Returns a reference into the shared state, so copy the text if it must survive a later
    // OpenURL or a reset.
    return TheState().urls.LastOpened();
}
void Application::SetURLLaunchEnabled(bool enabled) {
    TheState().urls.SetLaunchEnabled(enabled);
}
void Application::SetURLOpener(std::string program) {
    TheState().urls.SetProgram(std::move(program));
}
void Application::WaitForURLOpeners() {
    TheState().urls.WaitForAll();
}

fs::path Application::DataFolder() {
    return TheState().device.DataFolder();
}
void Application::SetDataFolder(std::optional<fs::path> folder) {
    TheState().device.SetDataFolder(std::move(folder));
}
void Application::SetDeviceIdSalt(std::string salt) {
    TheState().device.SetSalt(std::move(salt));
}
std::string Application::ComputeDeviceIdentifier(const std::vector<fs::path>& machineIdFiles,
                                                 const fs::path& dataFolder) {
    // Uses the salt currently set but the caller's files and folder, so set the salt first.
    return DeviceIdentity::Compute(TheState().device.Salt(), machineIdFiles, dataFolder);
}
const std::string& Application::DeviceUniqueIdentifier() {
    return TheState().device.Id();
}

void Application::CollectUnused() {
    // Frees nothing itself; whatever is released is released by the listeners.
    GarbageEvent().Raise();
}
Event<>& Application::CollectingUnused() {
    return GarbageEvent();
}

void Application::UnloadUnusedAssets() {
    // Listeners run before the sweep, so assets they let go of can already count as unused when
    // the resources are unloaded.
    UnloadEvent().Raise();
    Resources::Shared().UnloadUnused();
}
Event<>& Application::UnloadingUnusedAssets() {
    return UnloadEvent();
}

void Application::Quit() {
    // Only records the request. The host has to poll IsQuitRequested and end its loop, and
    // CancelQuit can withdraw the request before then.
    TheState().quitRequested = true;
}
bool Application::IsQuitRequested() {
    return TheState().quitRequested;
}
void Application::CancelQuit() {
    TheState().quitRequested = false;
}

void Application::ResetToDefaults() {
    State& s = TheState();
    s.switches = {};
    s.culture = {};
    s.reachability = {};
    // The opener is reset in place through its own method, while the other members are replaced by
    // fresh ones.
    s.urls.Reset();
    // Drops the salt and data folder as well, so a host that set them must set them again before
    // asking for the identifier.
    s.device = {};
    s.quitRequested = false;
}

}  // namespace engine
