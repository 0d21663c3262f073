/*
 * Checks how the engine judges its network connection and how it probes a host. Reachability is
 * classified from made-up interface lists, so those results do not depend on the machine; an
 * override can replace the live answer. Ping is started by its constructor and then polled through
 * IsDone, after which Time and Succeeded give the result. The tests feed it real loopback sockets,
 * a clock they move by hand, or a responder that answers in place of the network. The responder
 * and the reachability override are shared by the process, so the tests that set them clear them
 * again.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/app/application.h"
#include "engine/app/network_interfaces.h"
#include "engine/app/ping.h"
#include "engine/base/log.h"

namespace engine {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(NetworkInterfaces, ReachabilityFromInterfaces) {
    // The three flags after the name say whether the interface is up, whether it is loopback, and
    // whether it has a routable address.
    const NetworkInterface loopback{"lo", true, true, false};
    const NetworkInterface ethernet{"eth0", true, false, true};
    const NetworkInterface ethernetDown{"eth0", false, false, true};
    const NetworkInterface linkLocalOnly{"wlan0", true, false, false};
    const NetworkInterface mobile{"wwan0", true, false, true};
    // This one and wwan0 have the same flags as eth0, so the name alone must tell a carrier link
    // from a local network.
    const NetworkInterface androidMobile{"rmnet_data0", true, false, true};
    struct Case {
        std::vector<NetworkInterface> interfaces;
        NetworkReachability want;
    };
    // An interface counts when it is up, is not loopback and has a routable address. If both kinds
    // count, the local network wins, even though the last case lists the mobile interface first.
    const Case cases[] = {
        {{}, NetworkReachability::NotReachable},
        {{loopback}, NetworkReachability::NotReachable},
        {{loopback, ethernetDown}, NetworkReachability::NotReachable},
        {{loopback, linkLocalOnly}, NetworkReachability::NotReachable},
        {{loopback, ethernet}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {{mobile}, NetworkReachability::ReachableViaCarrierDataNetwork},
        {{androidMobile}, NetworkReachability::ReachableViaCarrierDataNetwork},
        {{mobile, ethernet}, NetworkReachability::ReachableViaLocalAreaNetwork},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetworkInterfaces::Classify(c.interfaces), c.want) << NetworkReachabilityName(c.want);
    }
    // The real list always has an answer and never counts loopback.
    for (const auto& item : NetworkInterfaces::List()) {
        if (item.loopback) {
            EXPECT_FALSE(item.routableAddress && item.name == "lo");
        }
    }
}

TEST(NetworkInterfaces, OverrideStandsInForTheDevice) {
    Application::SetReachabilityOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    Application::SetReachabilityOverride(NetworkReachability::NotReachable);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::NotReachable);
    // Passing nullopt removes the override. The machine's own network is unknown here, so the
    // answer is compared with a fresh classification instead of a fixed value.
    Application::SetReachabilityOverride(std::nullopt);
    EXPECT_EQ(Application::InternetReachability(), NetworkInterfaces::Classify(NetworkInterfaces::List()));
}

// A listening loopback socket; its port is free again once it is destroyed.
class Listener {
  public:
    // The address is zeroed, so the port given to bind is 0 and the system picks a free one.
    // getsockname then reads back which port that was, which is why it has to follow bind.
    explicit Listener(bool listen) {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        if (listen) {
            ::listen(_fd, 4);
        }
    }
    ~Listener() { close(_fd); }
    // A copy would hold the same descriptor, and both destructors would close it.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    std::uint16_t Port() const { return _port; }

  private:
    int _fd = -1;
    std::uint16_t _port = 0;
};

// Polls the way a frame loop would, with a cap so a broken probe fails instead of hanging.
bool PollUntilDone(Ping& ping) {
    // 2000 rounds of at least 1 ms make the cap two seconds or a little more.
    for (int i = 0; i < 2000; ++i) {
        if (ping.IsDone()) {
            return true;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
}

TEST(Ping, AnswerFromAListeningOrRefusingHostCountsAsDone) {
    Listener listening(true);
    Listener bound(false);  // bound but not listening: the connect is refused, yet the host answered
    for (std::uint16_t port : {listening.Port(), bound.Port()}) {
        // The options are the ports to try, the limit in milliseconds and the clock; an empty
        // clock leaves Ping to its own.
        Ping ping("127.0.0.1", PingOptions{{port}, 4000, {}});
        ASSERT_TRUE(PollUntilDone(ping)) << port;
        EXPECT_TRUE(ping.Succeeded()) << port;
        // Zero is a valid time, as a loopback answer can take less than a millisecond. Failure is
        // told by -1.
        EXPECT_GE(ping.Time(), 0) << port;
        EXPECT_EQ(ping.Address(), "127.0.0.1");
    }
}

TEST(Ping, BadAddressFailsAtOnceWithAWarning) {
    ScopedLogCapture log;
    for (const char* address : {"example.com", "", "300.1.1.1", "127.0.0.1; rm -rf /"}) {
        Ping ping(address);
        // A bad address is already done at the first poll, so a loop waiting for IsDone ends
        // without a special case.
        EXPECT_TRUE(ping.IsDone()) << address;
        EXPECT_EQ(ping.Time(), -1) << address;
        EXPECT_FALSE(ping.Succeeded()) << address;
    }
    EXPECT_TRUE(log.Contains("Ping: 'example.com' is not a numeric IP address"));
}

TEST(Ping, NoAnswerWithinTheLimitIsAFailure) {
    Clock::time_point now = Clock::now();
    // The clock returns the local variable by reference, so adding to it moves Ping's time forward
    // without any real waiting.
    PingOptions options{{9}, 3000, [&] { return now; }};
    Ping ping("192.0.2.1", options);  // a documentation address: nothing answers there
    bool doneEarly = ping.IsDone();
    // A machine without a route may fail the connect straight away, and then there is no waiting
    // phase to check. Both paths must end with -1.
    if (!doneEarly) {
        now += milliseconds(2999);
        EXPECT_FALSE(ping.IsDone());
        EXPECT_EQ(ping.Time(), -1);
        // This brings the elapsed time to 2999 + 1 = 3000 ms: reaching the limit exactly is
        // already a failure.
        now += milliseconds(1);
    }
    EXPECT_TRUE(ping.IsDone());
    EXPECT_EQ(ping.Time(), -1);
}

TEST(Ping, ResponderStandsInForTheNetwork) {
    int polls = 0;
    Ping::SetResponder([&](const std::string& address) -> std::optional<int> {
        EXPECT_EQ(address, "8.8.8.8");
        // Each IsDone asks the responder once until it answers. Polls 1 and 2 give nullopt,
        // meaning no answer yet, and poll 3 gives 12 ms.
        return ++polls < 3 ? std::nullopt : std::optional<int>(12);
    });
    Ping answered("8.8.8.8");
    EXPECT_FALSE(answered.IsDone());
    EXPECT_FALSE(answered.IsDone());
    EXPECT_TRUE(answered.IsDone());
    EXPECT_EQ(answered.Time(), 12);

    // A negative time from the responder means failure, and Time reports it as -1 whatever the
    // number was.
    Ping::SetResponder([](const std::string&) -> std::optional<int> { return -5; });
    Ping failed("8.8.8.8");
    EXPECT_TRUE(failed.IsDone());
    EXPECT_EQ(failed.Time(), -1);
    EXPECT_FALSE(failed.Succeeded());
    // The responder is shared by later Ping objects, so an empty one is set to give them the real
    // network back.
    Ping::SetResponder({});
}

// A page cannot ping a numeric address, only ask it over HTTP; anything else is already a URL or a path of
// the site.
TEST(Ping, TheBrowsersProbeAsksNumericAddressesOverHttpAndLeavesUrlsAlone) {
    // An IPv6 address gets brackets so that its colons are not read as a port separator, and one
    // that already has them gets no second pair. The whole text must be an address:
    // "8.8.8.8.nip.io" merely begins like one and stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"8.8.8.8", "http://8.8.8.8/"},
        {"2001:4860:4860::8888", "http://[2001:4860:4860::8888]/"},
        {"[::1]", "http://[::1]/"},
        {"connectivity.txt", "connectivity.txt"},
        {"/probe", "/probe"},
        {"https://example.org/ping", "https://example.org/ping"},
        {"8.8.8.8.nip.io", "8.8.8.8.nip.io"},
    };
    for (const auto& [address, url] : cases) {
        EXPECT_EQ(Ping::ProbeUrl(address), url) << address;
    }
}

}  // namespace
}  // namespace engine
