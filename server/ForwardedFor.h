#pragma once
// Who the client of a request is. A client's IP address in binary, the key
// that the host's per-address bounds count it under (an IPv4 address whole,
// an IPv6 address by its /64, since one IPv6 client commonly owns a whole
// /64), and its text as handed to the module. Behind trusted proxies the
// client is named by the X-Forwarded-For header: each proxy appends the
// address of the peer it took the request from, so the right-most entry
// that is not itself a trusted proxy is the one no client could forge.

#include <sys/socket.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

// An IPv4 or IPv6 address. An IPv4-mapped IPv6 address (::ffff:a.b.c.d, as
// a dual-stack socket gives an IPv4 peer) is held as the IPv4 address.
struct TIpAddress {
    int Family = 0;                         // AF_INET or AF_INET6; 0 when unknown
    std::array<unsigned char, 16> Bytes{};  // 4 of them for AF_INET

    bool operator==(const TIpAddress&) const = default;
};

// The address a text names ("127.0.0.2", "2001:db8::1"): a bare IPv4 or
// IPv6 address, no port, brackets or zone. Returned: false when it is none.
bool ParseIpAddress(std::string_view text, TIpAddress& address);

// The address of a socket address (its port left out); unknown for another
// family or null.
TIpAddress IpAddressOf(const sockaddr* address);

// The key the per-address bounds count an address under: the 4 bytes of an
// IPv4 address, the first 8 bytes (the /64) of an IPv6 address, "" when
// unknown.
std::string AddressKey(const TIpAddress& address);

// An address as text ("127.0.0.2", "2001:db8::1"), "" when unknown.
std::string AddressText(const TIpAddress& address);

// The proxies whose X-Forwarded-For is believed (--trusted-proxy).
class TTrustedProxies {
public:
    // Adds the address a text names; false when it names none.
    bool Add(std::string_view text);
    bool Contains(const TIpAddress& address) const;
    bool Empty() const { return FAddresses.empty(); }

private:
    std::vector<TIpAddress> FAddresses;
};

enum class TForwarded {
    Peer,       // the client is the connection's peer
    Forwarded,  // the client is named by X-Forwarded-For
    Malformed   // a trusted proxy sent an X-Forwarded-For that names no client
};

// The longest entry of X-Forwarded-For that can be an address (the longest
// IPv6 text, "ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255").
inline constexpr std::size_t MaxForwardedEntry = 45;

// The client of a request that came from peer, given the values of its
// X-Forwarded-For header fields in the order they came (several fields read
// as one list, joined by commas).
// From a peer that is not a trusted proxy, or without the header, the client
// is the peer: Peer. Otherwise the list's entries (separated by commas,
// blanks and tabs around each ignored) are read from the right: a trusted
// proxy's address is passed over, and the first other address is the
// client; when every entry is a trusted proxy the left-most one is: client
// set, Forwarded. An entry read that is empty (so also an empty header),
// longer than MaxForwardedEntry or no address makes the header Malformed.
// Entries left of the client are not read: they are what the client claims.
TForwarded ForwardedClient(const TIpAddress& peer, const std::vector<std::string_view>& fields,
                           const TTrustedProxies& trusted, TIpAddress& client);
