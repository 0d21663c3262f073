#include "engine/app/application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#include "engine/app/culture.h"
#include "engine/app/sha256.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/resources/resources.h"
#include "engine/storage/key_value_store.h"

extern char** environ;

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MAX_URL_LENGTH = 8192;  // bytes
constexpr const char* DEVICE_ID_SALT = "peekaboo-device:";

struct State {
    int targetFrameRate = Application::DEFAULT_FRAME_RATE;
    bool runInBackground = false;
    LoadingPriority loadingPriority = LoadingPriority::Normal;
    bool profilerEnabled = false;
    std::optional<std::string> localeOverride;
    std::optional<std::string> languageOverride;
    std::optional<NetworkReachability> reachabilityOverride;
    std::string lastOpenedURL;
    bool urlLaunchEnabled = true;
    std::string urlOpener = Application::DEFAULT_URL_OPENER;
    std::vector<pid_t> openers;
    std::optional<fs::path> dataFolder;
    std::optional<std::string> deviceId;
    bool quitRequested = false;
};

State& TheState() {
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

std::string CurrentLocale() {
    const State& s = TheState();
    return s.localeOverride ? *s.localeOverride : Culture::LocaleFromEnvironment();
}

// Keeps a hostile link from forging extra log lines.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 512)) {
        unsigned char u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    if (text.size() > 512) {
        out += "...";
    }
    return out;
}

bool IsHex(std::string_view text) {
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string Trimmed(std::string text) {
    const char* space = " \t\r\n";
    std::size_t begin = text.find_first_not_of(space);
    if (begin == std::string::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

std::string ReadFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return Trimmed(line);
}

// A machine id is 32 hex digits; a freshly installed image may hold "uninitialized" or zeros.
bool IsValidId(const std::string& id) {
    return id.size() == 32 && IsHex(id) && id.find_first_not_of('0') != std::string::npos;
}

void ReapOpeners(bool wait) {
    auto& openers = TheState().openers;
    std::vector<pid_t> running;
    for (pid_t pid : openers) {
        int status = 0;
        pid_t result = 0;
        do {
            result = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
        } while (result < 0 && errno == EINTR);
        if (result == 0) {
            running.push_back(pid);
        }
    }
    openers = std::move(running);
}

}  // namespace

const char* PlatformKindName(PlatformKind kind) {
    switch (kind) {
        case PlatformKind::Linux:
            return "Linux";
        case PlatformKind::Windows:
            return "Windows";
        case PlatformKind::MacOS:
            return "MacOS";
        case PlatformKind::Android:
            return "Android";
        case PlatformKind::IOS:
            return "IOS";
        case PlatformKind::Web:
            return "Web";
    }
    return "Unknown";
}

int Application::TargetFrameRate() {
    return TheState().targetFrameRate;
}
void Application::SetTargetFrameRate(int framesPerSecond) {
    TheState().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}
bool Application::RunInBackground() {
    return TheState().runInBackground;
}
void Application::SetRunInBackground(bool run) {
    TheState().runInBackground = run;
}
LoadingPriority Application::BackgroundLoadingPriority() {
    return TheState().loadingPriority;
}
void Application::SetBackgroundLoadingPriority(LoadingPriority priority) {
    TheState().loadingPriority = priority;
}
bool Application::ProfilerEnabled() {
    return TheState().profilerEnabled;
}
void Application::SetProfilerEnabled(bool enabled) {
    TheState().profilerEnabled = enabled;
}

std::string Application::SystemLanguage() {
    const State& s = TheState();
    if (s.languageOverride) {
        return *s.languageOverride;
    }
    return Culture::LanguageName(CurrentLocale());
}

std::string Application::CultureDisplayName() {
    const State& s = TheState();
    if (s.languageOverride) {
        return Culture::DisplayNameForLanguage(*s.languageOverride);
    }
    return Culture::DisplayName(CurrentLocale());
}

void Application::SetLocaleOverride(std::optional<std::string> locale) {
    TheState().localeOverride = std::move(locale);
}
void Application::SetLanguageOverride(std::optional<std::string> languageName) {
    TheState().languageOverride = std::move(languageName);
}

NetworkReachability Application::InternetReachability() {
    if (auto forced = TheState().reachabilityOverride) {
        return *forced;
    }
    return NetworkInterfaces::Classify(NetworkInterfaces::List());
}

void Application::SetReachabilityOverride(std::optional<NetworkReachability> reachability) {
    TheState().reachabilityOverride = reachability;
}

bool Application::IsAllowedURL(std::string_view url) {
    if (url.empty() || url.size() > MAX_URL_LENGTH) {
        return false;
    }
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            return false;  // spaces and control characters are never part of a well-formed link
        }
    }
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
    }
    if (scheme == "mailto") {
        return !rest.empty();
    }
    return false;
}

bool Application::OpenURL(std::string_view url) {
    State& s = TheState();
    if (!IsAllowedURL(url)) {
        Log::Error(Format("Application: refused to open '{0}': only http, https and mailto links are opened",
                          Printable(url)));
        return false;
    }
    s.lastOpenedURL = std::string(url);
    if (!s.urlLaunchEnabled) {
        return true;
    }
    ReapOpeners(false);
    std::string program = s.urlOpener;
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error(Format("Application: cannot open '{0}': starting '{1}' failed: {2}", Printable(url),
                          program, std::strerror(rc)));
        return false;
    }
    s.openers.push_back(pid);
    return true;
}

const std::string& Application::LastOpenedURL() {
    return TheState().lastOpenedURL;
}
void Application::SetURLLaunchEnabled(bool enabled) {
    TheState().urlLaunchEnabled = enabled;
}
void Application::SetURLOpener(std::string program) {
    TheState().urlOpener = std::move(program);
}
void Application::WaitForURLOpeners() {
    ReapOpeners(true);
}

fs::path Application::DataFolder() {
    const auto& folder = TheState().dataFolder;
    return folder ? *folder : KeyValueStore::DefaultDataFolder();
}

void Application::SetDataFolder(std::optional<fs::path> folder) {
    TheState().dataFolder = std::move(folder);
}

std::string Application::ComputeDeviceIdentifier(const std::vector<fs::path>& machineIdFiles,
                                                 const fs::path& dataFolder) {
    // Hashed so the id handed to analytics does not reveal the machine id itself.
    for (const auto& file : machineIdFiles) {
        std::string id = ReadFirstLine(file);
        if (IsValidId(id)) {
            return Sha256::Hex(DEVICE_ID_SALT + id).substr(0, 32);
        }
    }
    fs::path stored = dataFolder / DEVICE_ID_FILE_NAME;
    std::string id = ReadFirstLine(stored);
    if (IsValidId(id)) {
        return id;
    }
    std::random_device random;
    std::string fresh;
    static constexpr char DIGITS[] = "0123456789abcdef";
    while (!IsValidId(fresh)) {
        fresh.clear();
        for (int i = 0; i < 32; ++i) {
            fresh += DIGITS[random() % 16];
        }
    }
    // Written beside and renamed so a crash never leaves half an id behind.
    std::error_code ec;
    fs::create_directories(dataFolder, ec);
    fs::path temporary = stored.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << fresh << '\n';
        out.flush();
        if (!out) {
            ec = std::make_error_code(std::errc::io_error);
        }
    }
    if (!ec) {
        fs::rename(temporary, stored, ec);
    }
    if (ec) {
        fs::remove(temporary, ec);
        Log::Warning(
            Format("Application: cannot keep the device id in '{0}'; it will change on the next launch",
                   stored.string()));
    }
    return fresh;
}

const std::string& Application::DeviceUniqueIdentifier() {
    auto& cached = TheState().deviceId;
    if (!cached) {
        cached = ComputeDeviceIdentifier({"/etc/machine-id", "/var/lib/dbus/machine-id"}, DataFolder());
    }
    return *cached;
}

void Application::GarbageCollect() {
    GarbageEvent().Raise();
}
Event<>& Application::GarbageCollecting() {
    return GarbageEvent();
}

void Application::UnloadUnusedAssets() {
    UnloadEvent().Raise();
    Resources::Shared().UnloadUnused();
}
Event<>& Application::UnloadingUnusedAssets() {
    return UnloadEvent();
}

void Application::Quit() {
    TheState().quitRequested = true;
}
bool Application::IsQuitRequested() {
    return TheState().quitRequested;
}
void Application::CancelQuit() {
    TheState().quitRequested = false;
}

void Application::ResetToDefaults() {
    ReapOpeners(false);
    std::vector<pid_t> openers = std::move(TheState().openers);
    TheState() = State{};
    TheState().openers = std::move(openers);
}

}  // namespace engine
