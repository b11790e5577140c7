/*
 * Turns address text and socket addresses into one binary form, from which the counting key and
 * the text are made. Both ways in pass IPv6 bytes through FromIpv6, so a mapped peer equals its
 * plain IPv4 text. No state is kept between calls.
 */
#include "foundation/IpAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace {

// An IPv6 address in binary, an IPv4-mapped one as its IPv4 address.
TIpAddress FromIpv6(const unsigned char* bytes)
{
    static constexpr unsigned char Mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    TIpAddress address;
    if (std::memcmp(bytes, Mapped, sizeof Mapped) == 0) {
        address.Family = AF_INET;
        std::memcpy(address.Bytes.data(), bytes + 12, 4);
    } else {
        address.Family = AF_INET6;
        std::memcpy(address.Bytes.data(), bytes, 16);
    }
    return address;
}

}  // namespace

bool ParseIpAddress(std::string_view text, TIpAddress& address)
{
    // The length test keeps the copy and its terminator inside s; inet_pton needs that terminator,
    // which a string_view may lack.
    if (text.empty() || text.size() > MaxIpAddressText) return false;
    char s[MaxIpAddressText + 1];
    text.copy(s, text.size());
    s[text.size()] = '\0';
    unsigned char bytes[16];
    if (inet_pton(AF_INET, s, bytes) == 1) {
        // Equality compares all 16 bytes, so the 12 after an IPv4 address must be zero, whatever
        // the caller's variable held.
        address = {};
        address.Family = AF_INET;
        std::memcpy(address.Bytes.data(), bytes, 4);
        return true;
    }
    if (inet_pton(AF_INET6, s, bytes) == 1) {
        address = FromIpv6(bytes);
        return true;
    }
    // On failure address keeps its former value.
    return false;
}

TIpAddress IpAddressOf(const sockaddr* address)
{
    TIpAddress ip;
    if (!address) return ip;
    if (address->sa_family == AF_INET) {
        ip.Family = AF_INET;
        std::memcpy(ip.Bytes.data(), &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
    } else if (address->sa_family == AF_INET6) {
        ip = FromIpv6(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr);
    }
    return ip;
}

std::string AddressKey(const TIpAddress& address)
{
    const char* bytes = reinterpret_cast<const char*>(address.Bytes.data());
    if (address.Family == AF_INET) return std::string(bytes, 4);
    // 2001:db8::1 and 2001:db8::2 share this key, whose length keeps it distinct from any 4-byte
    // IPv4 key.
    if (address.Family == AF_INET6) return std::string(bytes, 8);
    return {};
}

std::string AddressText(const TIpAddress& address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (address.Family != AF_INET && address.Family != AF_INET6) return {};
    inet_ntop(address.Family, address.Bytes.data(), text, sizeof text);
    return text;
}
