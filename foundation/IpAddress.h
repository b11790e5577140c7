#pragma once
// A client's IP address in binary, the key under which per-address bounds
// count it (an IPv4 address whole, an IPv6 address by its /64, since one
// IPv6 client commonly owns a whole /64), and its text. The host counts its
// connections and requests by these keys, the page framework its sessions.

#include <sys/socket.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The longest text of an address ("ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255").
inline constexpr std::size_t MaxIpAddressText = 45;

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
