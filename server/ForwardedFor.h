#pragma once
// Who the client of a request is: the connection's peer or, behind trusted
// proxies, the client named by the X-Forwarded-For header. Each proxy
// appends the address of the peer it took the request from, so the
// right-most entry that is not itself a trusted proxy is the one no client
// could forge. Addresses, their keys and texts: foundation/IpAddress.h.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/IpAddress.h"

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

// The longest entry of X-Forwarded-For that can be an address.
inline constexpr std::size_t MaxForwardedEntry = MaxIpAddressText;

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
