#include "server/ForwardedFor.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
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

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool ParseIpAddress(std::string_view text, TIpAddress& address)
{
    if (text.empty() || text.size() > MaxForwardedEntry) return false;
    char s[MaxForwardedEntry + 1];
    text.copy(s, text.size());
    s[text.size()] = '\0';
    unsigned char bytes[16];
    if (inet_pton(AF_INET, s, bytes) == 1) {
        address = {};
        address.Family = AF_INET;
        std::memcpy(address.Bytes.data(), bytes, 4);
        return true;
    }
    if (inet_pton(AF_INET6, s, bytes) == 1) {
        address = FromIpv6(bytes);
        return true;
    }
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

bool TTrustedProxies::Add(std::string_view text)
{
    TIpAddress address;
    if (!ParseIpAddress(text, address)) return false;
    if (!Contains(address)) FAddresses.push_back(address);
    return true;
}

bool TTrustedProxies::Contains(const TIpAddress& address) const
{
    return std::find(FAddresses.begin(), FAddresses.end(), address) != FAddresses.end();
}

TForwarded ForwardedClient(const TIpAddress& peer, const std::vector<std::string_view>& fields,
                           const TTrustedProxies& trusted, TIpAddress& client)
{
    if (fields.empty() || !trusted.Contains(peer)) return TForwarded::Peer;
    // The fields from the last, each from its right end.
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        std::string_view rest = *field;
        for (;;) {
            const std::size_t comma = rest.rfind(',');
            const std::string_view entry =
                Trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
            if (!ParseIpAddress(entry, client)) return TForwarded::Malformed;
            if (!trusted.Contains(client)) return TForwarded::Forwarded;
            if (comma == std::string_view::npos) break;
            rest = rest.substr(0, comma);
        }
    }
    return TForwarded::Forwarded;  // every entry a trusted proxy: the left-most
}
