// The client of a request behind trusted proxies (X-Forwarded-For), the
// addresses read from text and sockets, and the keys the per-address bounds
// count them under.

#include "server/ForwardedFor.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <string>
#include <vector>

namespace {

TIpAddress Ip(const char* text)
{
    TIpAddress address;
    EXPECT_TRUE(ParseIpAddress(text, address)) << text;
    return address;
}

std::string Joined(const std::vector<std::string_view>& fields)
{
    std::string s;
    for (std::string_view f : fields) {
        s += '[';
        s.append(f);
        s += ']';
    }
    return s;
}

TEST(ForwardedFor, TheClientIsTheRightMostEntryThatIsNoTrustedProxy)
{
    TTrustedProxies trusted;
    ASSERT_TRUE(trusted.Add("127.0.0.1"));
    ASSERT_TRUE(trusted.Add("10.0.0.5"));
    ASSERT_TRUE(trusted.Add("2001:db8:ffff::1"));
    const std::string x64(64, 'x');
    const std::string long46 = "1111:2222:3333:4444:5555:6666:7777:8888:99999";  // 46 characters
    struct Case {
        const char* peer;
        std::vector<std::string_view> fields;
        TForwarded result;
        const char* client;  // for Forwarded
    };
    const Case cases[] = {
        // One proxy; what the client claims left of its own entry is not read.
        {"127.0.0.1", {"203.0.113.7"}, TForwarded::Forwarded, "203.0.113.7"},
        {"127.0.0.1", {"1.1.1.1, 203.0.113.7"}, TForwarded::Forwarded, "203.0.113.7"},
        {"127.0.0.1", {"garbage, 203.0.113.7"}, TForwarded::Forwarded, "203.0.113.7"},
        {"127.0.0.1", {"127.0.0.9,203.0.113.7"}, TForwarded::Forwarded, "203.0.113.7"},
        // Several trusted hops are passed over; a forged trusted address left
        // of an untrusted entry is not.
        {"127.0.0.1",
         {"198.51.100.2, 203.0.113.7, 10.0.0.5, 127.0.0.1"},
         TForwarded::Forwarded,
         "203.0.113.7"},
        {"127.0.0.1", {"10.0.0.5, 203.0.113.7"}, TForwarded::Forwarded, "203.0.113.7"},
        // Every entry a trusted proxy: the left-most.
        {"127.0.0.1", {"10.0.0.5, 127.0.0.1"}, TForwarded::Forwarded, "10.0.0.5"},
        // Several fields are one list, the last field the right end.
        {"127.0.0.1",
         {"198.51.100.2", "203.0.113.7, 10.0.0.5"},
         TForwarded::Forwarded,
         "203.0.113.7"},
        {"127.0.0.1", {"198.51.100.2", "10.0.0.5"}, TForwarded::Forwarded, "198.51.100.2"},
        // IPv6 entries and proxies; an IPv4-mapped entry is the IPv4 address.
        {"127.0.0.1", {"2001:db8:1:2::77"}, TForwarded::Forwarded, "2001:db8:1:2::77"},
        {"2001:db8:ffff::1",
         {"203.0.113.7, 2001:db8:ffff::1"},
         TForwarded::Forwarded,
         "203.0.113.7"},
        {"::ffff:127.0.0.1", {"::ffff:203.0.113.7"}, TForwarded::Forwarded, "203.0.113.7"},
        // Blanks and tabs around entries.
        {"127.0.0.1", {" \t203.0.113.7 \t"}, TForwarded::Forwarded, "203.0.113.7"},
        {"127.0.0.1",
         {"198.51.100.2 ,\t203.0.113.7 , 127.0.0.1"},
         TForwarded::Forwarded,
         "203.0.113.7"},
        // Empty, too long, garbage: malformed, as soon as such an entry is read.
        {"127.0.0.1", {""}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"  "}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"203.0.113.7,"}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"203.0.113.7, , 127.0.0.1"}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"203.0.113.7", ""}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {x64}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {long46}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"unknown"}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"203.0.113.7:5555"}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"[2001:db8::1]"}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"203.0.113"}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"203.0.113.7 198.51.100.2"}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"203.0.113.7;198.51.100.2"}, TForwarded::Malformed, nullptr},
        {"127.0.0.1", {"fe80::1%eth0"}, TForwarded::Malformed, nullptr},
        // From any other peer the header is not read at all; without it the
        // client is the peer.
        {"127.0.0.2", {"203.0.113.7"}, TForwarded::Peer, nullptr},
        {"127.0.0.2", {"garbage"}, TForwarded::Peer, nullptr},
        {"2001:db8:ffff::2", {"203.0.113.7"}, TForwarded::Peer, nullptr},
        {"127.0.0.1", {}, TForwarded::Peer, nullptr},
    };
    for (const Case& c : cases) {
        TIpAddress client = Ip(c.peer);
        const TForwarded result = ForwardedClient(Ip(c.peer), c.fields, trusted, client);
        EXPECT_EQ(result, c.result) << "peer " << c.peer << ", fields " << Joined(c.fields);
        if (c.result == TForwarded::Forwarded && result == c.result) {
            EXPECT_EQ(AddressText(client), c.client)
                << "peer " << c.peer << ", fields " << Joined(c.fields);
        }
    }
}

TEST(ForwardedFor, WithoutTrustedProxiesTheHeaderIsIgnored)
{
    const TTrustedProxies none;
    TIpAddress client = Ip("127.0.0.1");
    EXPECT_EQ(ForwardedClient(Ip("127.0.0.1"), {"203.0.113.7"}, none, client), TForwarded::Peer);
    EXPECT_EQ(ForwardedClient(Ip("127.0.0.1"), {"x"}, none, client), TForwarded::Peer);
}

TEST(ForwardedFor, TrustedProxiesAreAddressesOnly)
{
    TTrustedProxies trusted;
    for (const char* bad : {"", "localhost", "127.0.0.1/8", "127.0.0.1:80", "[::1]", "1.2.3",
                            "::1 ", "2001:db8::/64"})
        EXPECT_FALSE(trusted.Add(bad)) << bad;
    EXPECT_TRUE(trusted.Empty());
    EXPECT_TRUE(trusted.Add("::1"));
    EXPECT_TRUE(trusted.Contains(Ip("0:0:0:0:0:0:0:1")));
    EXPECT_FALSE(trusted.Contains(Ip("::2")));
}

TEST(ClientAddress, KeysGroupIpv6By64AndIpv4ByTheWholeAddress)
{
    struct Case {
        const char* a;
        const char* b;
        bool sameKey;
    };
    const Case cases[] = {
        {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:ffff", true},
        {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
        {"::1", "::2", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"127.0.0.2", "::ffff:127.0.0.2", true},
        {"::ffff:127.0.0.1", "::ffff:127.0.0.2", false},
        // An IPv4 key never meets an IPv6 one.
        {"0.0.0.0", "::", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddressKey(Ip(c.a)) == AddressKey(Ip(c.b)), c.sameKey) << c.a << " " << c.b;
    EXPECT_EQ(AddressKey(TIpAddress{}), "");
}

TEST(ClientAddress, SocketAddressesAndTexts)
{
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(4321);
    inet_pton(AF_INET, "127.0.0.2", &v4.sin_addr);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    inet_pton(AF_INET6, "2001:db8::5", &v6.sin6_addr);
    sockaddr_in6 mapped{};
    mapped.sin6_family = AF_INET6;
    inet_pton(AF_INET6, "::ffff:192.0.2.1", &mapped.sin6_addr);
    sockaddr other{};
    other.sa_family = AF_UNIX;
    EXPECT_EQ(AddressText(IpAddressOf(reinterpret_cast<sockaddr*>(&v4))), "127.0.0.2");
    EXPECT_EQ(AddressText(IpAddressOf(reinterpret_cast<sockaddr*>(&v6))), "2001:db8::5");
    EXPECT_EQ(AddressText(IpAddressOf(reinterpret_cast<sockaddr*>(&mapped))), "192.0.2.1");
    EXPECT_EQ(AddressText(IpAddressOf(&other)), "");
    EXPECT_EQ(AddressText(IpAddressOf(nullptr)), "");
}

}  // namespace
