/*
 * Checks the process-wide services of Application: opening links, deriving a device id, announcing
 * asset unloading, and the settings that can be overridden, along with the SHA-256 digest behind
 * the id. Application keeps its state in statics, so the fixture resets it before and after each
 * of its tests. Link tests put a small shell script in place of the opener; it writes its
 * arguments to a file, and the test waits for the opener to finish before looking at that file.
 * Device id tests pass their own machine-id files and data folders inside a temporary folder, so
 * the ids do not depend on the real machine.
 */
#include "engine/app/application.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/sha256.h"
#include "engine/base/log.h"
#include "engine/resources/resources.h"
#include "support/test_env.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override { Application::ResetToDefaults(); }
    void TearDown() override {
        // An opener started by a test may still be writing into the temporary folder, so it has to
        // finish before the fixture's members, and the folder with them, are destroyed.
        Application::WaitForURLOpeners();
        Application::ResetToDefaults();
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // An opener that writes how many arguments it got and the first one, byte for byte.
    fs::path MakeRecordingOpener() {
        fs::path script = _dir / "opener.sh";
        // No newline follows the argument in the output, so a test can compare the whole file with
        // "1\n" plus the link and notice a single added or lost byte.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" << (_dir / "args").string()
                              << "'\n";
        // The script is started as a program in its own right, so it needs the execute permission.
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

    // Declared before _dir because members are initialised in declaration order and _dir takes its
    // path from here.
    testsupport::TempDir _scratch{"application"};
    const fs::path _dir = _scratch.Path();
    ScopedLogCapture _log;
};

TEST_F(ApplicationTest, OnlyWebAndMailLinksAreAllowed) {
    // The scheme is matched without regard to case. Shell characters such as $( ) and backticks
    // are allowed in a link, because the opener gets it as a plain argument and no shell reads it.
    const char* allowed[] = {"https://example.com/path?q=1#top", "http://a.b", "HTTPS://EXAMPLE.COM",
                             "mailto:cats@example.com?subject=Hi", "https://example.com/?a=$(x)&b=`y`;z|w"};
    // Besides other schemes, these cover a missing host or recipient, white space and control
    // characters inside the link, and a leading dash, which a program could take for an option.
    const char* refused[] = {"",
                             "file:///etc/passwd",
                             "javascript:alert(1)",
                             "market://details?id=game",
                             "ftp://example.com",
                             "data:text/html,hi",
                             "https:/example.com",
                             "https:///example.com",
                             "https://",
                             "https://a b",
                             "https://a\nb",
                             "https://a\tb",
                             "-https://example.com",
                             "--help",
                             "example.com",
                             "mailto:",
                             "; rm -rf /"};
    for (const char* url : allowed) {
        EXPECT_TRUE(Application::IsAllowedURL(url)) << url;
    }
    for (const char* url : refused) {
        EXPECT_FALSE(Application::IsAllowedURL(url)) << url;
    }
    // Length is limited too: this link has 20 + 9000 = 9020 characters, none of them forbidden in
    // itself.
    EXPECT_FALSE(Application::IsAllowedURL("https://example.com/" + std::string(9000, 'a')));
}

TEST_F(ApplicationTest, RefusedLinkIsLoggedAndNeverLaunched) {
    Application::SetURLOpener(MakeRecordingOpener().string());
    // With launching off, the accepted link is recorded but writes no args file. That gives
    // LastOpenedURL a known value which the refused link must leave alone.
    Application::SetURLLaunchEnabled(false);
    ASSERT_TRUE(Application::OpenURL("https://example.com/ok"));
    Application::SetURLLaunchEnabled(true);

    // The line break inside the link must come out as '?' in the log, or the text after it would
    // look like a log line of its own.
    EXPECT_FALSE(Application::OpenURL("file:///etc/passwd\nforged line"));
    // Without this wait the missing file would prove nothing, as an opener could still be on its
    // way to writing it.
    Application::WaitForURLOpeners();
    EXPECT_FALSE(fs::exists(_dir / "args"));
    EXPECT_EQ(Application::LastOpenedURL(), "https://example.com/ok");
    EXPECT_TRUE(
        _log.Contains("Application: refused to open 'file:///etc/passwd?forged line': only http, https and "
                      "mailto links are opened"));
}

TEST_F(ApplicationTest, LinkReachesTheOpenerAsOneUninterpretedArgument) {
    Application::SetURLOpener(MakeRecordingOpener().string());
    std::string marker = (_dir / "pwned").string();
    // Each of the four markers would be created through a different shell feature: $( ),
    // backticks, a semicolon, and a pipe with a redirection. ${IFS} takes the place of a space,
    // since a link with a real space is refused before launch. The quotes, backslash and star at
    // the end would be altered by quoting or expansion.
    std::string url = "https://example.com/?a=1&b=$(touch${IFS}" + marker + "1)`touch${IFS}" + marker +
                      "2`;touch${IFS}" + marker + "3|cat>" + marker + "4'\"\\*";
    ASSERT_TRUE(Application::IsAllowedURL(url));
    ASSERT_TRUE(Application::OpenURL(url));
    Application::WaitForURLOpeners();
    // The leading 1 is the argument count, so the link was not split, and the rest must match it
    // byte for byte.
    EXPECT_EQ(Read(_dir / "args"), "1\n" + url);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(fs::exists(marker + std::to_string(i))) << "a shell interpreted the link";
    }
    EXPECT_EQ(Application::LastOpenedURL(), url);
}

TEST_F(ApplicationTest, DisabledLaunchRecordsTheLinkOnly) {
    Application::SetURLOpener(MakeRecordingOpener().string());
    Application::SetURLLaunchEnabled(false);
    // Success here means the link was accepted and recorded; it does not say that a program was
    // started.
    EXPECT_TRUE(Application::OpenURL("mailto:cats@example.com"));
    Application::WaitForURLOpeners();
    EXPECT_EQ(Application::LastOpenedURL(), "mailto:cats@example.com");
    EXPECT_FALSE(fs::exists(_dir / "args"));
}

TEST_F(ApplicationTest, MissingOpenerIsAnErrorNotACrash) {
    Application::SetURLOpener((_dir / "no-such-opener").string());
    // A failed start is reported by the call itself, so the caller learns of it without waiting
    // for the opener.
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
    auto errors = _log.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 matches at the very start or not at all, so this tests a prefix and
    // leaves the system's own error text open.
    EXPECT_EQ(errors[0].rfind("Application: cannot open 'https://example.com': starting '", 0), 0u)
        << errors[0];
}

TEST_F(ApplicationTest, DeviceIdComesFromTheHashedMachineId) {
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    std::ofstream(_dir / "machine-id") << machineId << "\n";
    std::ofstream(_dir / "other-id") << "fedcba9876543210fedcba9876543210\n";

    // Candidates are tried in order and a missing file is passed over, so the second one supplies
    // the id.
    std::string id =
        Application::ComputeDeviceIdentifier({_dir / "missing", _dir / "machine-id"}, _dir / "data");
    // The id is the first 32 of the 64 hex digits of a SHA-256 digest.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // A different data folder gives the same id, so the folder plays no part while a machine id is
    // usable.
    EXPECT_EQ(id, Application::ComputeDeviceIdentifier({_dir / "machine-id"}, _dir / "elsewhere"));
    EXPECT_NE(id, machineId) << "the raw machine id must not leak";
    EXPECT_NE(id, Application::ComputeDeviceIdentifier({_dir / "other-id"}, _dir / "data"));
    // The fallback file is written when no machine id can be used, and not otherwise.
    EXPECT_FALSE(fs::exists(_dir / "data" / Application::DEVICE_ID_FILE_NAME));
}

TEST_F(ApplicationTest, DeviceIdFallsBackToOneKeptInTheDataFolder) {
    // Being present is not enough for a machine id file. The last entry, for example, is made of
    // hex digits but has 16 of them where the accepted ids above have 32.
    const char* unusable[] = {"", "uninitialized", "00000000000000000000000000000000", "0123456789abcdef"};
    for (const char* content : unusable) {
        SCOPED_TRACE(content);
        std::ofstream(_dir / "machine-id", std::ios::trunc) << content;
        // The contents are 0, 13, 32 and 16 characters long, so each case gets a data folder of
        // its own and cannot pick up an id kept by an earlier one.
        fs::path data = _dir / ("data-" + std::to_string(std::string(content).size()));
        std::string first = Application::ComputeDeviceIdentifier({_dir / "machine-id"}, data);
        EXPECT_EQ(first.size(), 32u);
        // The first call makes an id and keeps it; the second has to find that one again instead
        // of making another.
        EXPECT_EQ(first, Application::ComputeDeviceIdentifier({_dir / "machine-id"}, data));
        EXPECT_EQ(Read(data / Application::DEVICE_ID_FILE_NAME), first + "\n");
        // An empty candidate list and a new folder must lead to a different id, which shows that
        // the fallback is not a constant. The folder is removed afterwards so that the next round
        // starts without a kept id.
        EXPECT_NE(first, Application::ComputeDeviceIdentifier({}, _dir / "fresh-folder"));
        fs::remove_all(_dir / "fresh-folder");
    }
    // A folder that cannot be written still gives an id, with a warning.
    std::ofstream(_dir / "plain-file") << "x";
    // The parent is a regular file, so no folder can be created below it, whatever rights the test
    // runs with.
    std::string id = Application::ComputeDeviceIdentifier({}, _dir / "plain-file" / "sub");
    EXPECT_EQ(id.size(), 32u);
    EXPECT_FALSE(_log.Lines(LogLevel::Warning).empty());
}

TEST_F(ApplicationTest, DeviceUniqueIdentifierIsStableAcrossCalls) {
    Application::SetDataFolder(_dir);
    std::string id = Application::DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(Application::DeviceUniqueIdentifier(), id);
    // The reset discards the data folder along with the other settings, so it is set again before
    // the id is asked for. Whether the id came from the machine or from the kept file, it must
    // come out the same.
    Application::ResetToDefaults();
    Application::SetDataFolder(_dir);
    EXPECT_EQ(Application::DeviceUniqueIdentifier(), id) << "a new computation must give the same id";
}

TEST_F(ApplicationTest, UnloadingUnusedAssetsTellsSubscribersAndResources) {
    int app = 0;
    int resources = 0;
    int garbage = 0;
    Event<>::Handler onApp([&] { ++app; });
    Event<>::Handler onResources([&] { ++resources; });
    Event<>::Handler onGarbage([&] { ++garbage; });
    Application::UnloadingUnusedAssets().Subscribe(onApp);
    Resources::Shared().UnloadingUnused().Subscribe(onResources);
    Application::CollectingUnused().Subscribe(onGarbage);
    Application::UnloadUnusedAssets();
    Application::CollectUnused();
    // The handlers capture local counters by reference, while the events are reached through
    // shared objects that outlive this test. They are taken off before the counters go out of
    // scope.
    Application::UnloadingUnusedAssets().Unsubscribe(onApp);
    Resources::Shared().UnloadingUnused().Unsubscribe(onResources);
    Application::CollectingUnused().Unsubscribe(onGarbage);
    // Exactly 1 also rules out a subscriber being told twice by the two calls above.
    EXPECT_EQ(app, 1);
    EXPECT_EQ(resources, 1);
    EXPECT_EQ(garbage, 1);
}

TEST_F(ApplicationTest, SettingsAndTheQuitRequestReset) {
    Application::SetBackgroundLoadingPriority(LoadingPriority::Low);
    Application::SetProfilerEnabled(true);
    Application::SetReachabilityOverride(NetworkReachability::NotReachable);
    Application::SetLanguageOverride("Russian");
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitRequested());
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::NotReachable);
    EXPECT_EQ(Application::SystemLanguage(), "Russian");
    Application::ResetToDefaults();
    EXPECT_EQ(Application::BackgroundLoadingPriority(), LoadingPriority::Normal);
    EXPECT_FALSE(Application::ProfilerEnabled());
    EXPECT_FALSE(Application::IsQuitRequested());
    // A language override wins over a locale, so getting German here also shows that the reset
    // dropped "Russian".
    Application::SetLocaleOverride("de_DE.UTF-8");
    EXPECT_EQ(Application::SystemLanguage(), "German");
    EXPECT_EQ(Application::Platform(), PlatformKind::Linux);
    EXPECT_STREQ(PlatformKindName(Application::Platform()), "Linux");
    // A value outside the enum still gives a printable name, not a null pointer.
    EXPECT_STREQ(PlatformKindName(static_cast<PlatformKind>(99)), "Unknown");
}

TEST_F(ApplicationTest, TheProgramsSaltKeepsItsDeviceIdApartFromOtherPrograms) {
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    std::ofstream(_dir / "machine-id") << machineId << "\n";
    Application::SetDeviceIdSalt("peekaboo-device:");
    std::string ours = Application::ComputeDeviceIdentifier({_dir / "machine-id"}, _dir / "data");
    // The id players already have: the salt followed by the machine id, hashed.
    EXPECT_EQ(ours, Sha256::Hex("peekaboo-device:" + machineId).substr(0, 32));
    // The machine id is unchanged, so the salt alone makes the difference. Changing a program's
    // salt therefore changes the id of its existing devices.
    Application::SetDeviceIdSalt("another-program:");
    EXPECT_NE(Application::ComputeDeviceIdentifier({_dir / "machine-id"}, _dir / "data"), ours);
}

TEST(Sha256, KnownDigests) {
    struct Case {
        std::string input;
        const char* want;
    };
    // The lengths aim at the padding. SHA-256 works on 64-byte blocks and appends one marker byte
    // and an 8-byte length: 56 + 1 + 8 = 65 spills into a second block. A million bytes fill
    // exactly 15625 blocks, so the padding there needs a block of its own.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        // The length identifies a failed case; printing the input could put a million characters
        // in the report.
        EXPECT_EQ(Sha256::Hex(c.input), c.want) << c.input.size();
    }
}

}  // namespace
}  // namespace engine
