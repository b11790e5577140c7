/*
 * Finds a request's client by walking the forwarded list from its right end past the trusted
 * addresses. Each entry is parsed straight into client, so after a Malformed result client may
 * hold a proxy passed over earlier and must not be used.
 */
#include "server/ForwardedFor.h"

#include <algorithm>

namespace {

// The result views the same characters as s, so it lives no longer than they do; blanks alone give
// an empty view.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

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
    // client is not written on this path, so the caller sets it to peer beforehand.
    if (fields.empty() || !trusted.Contains(peer)) return TForwarded::Peer;
    // The fields from the last, each from its right end.
    for (auto field = fields.rbegin(); field != fields.rend(); ++field) {
        std::string_view rest = *field;
        for (;;) {
            const std::size_t comma = rest.rfind(',');
            const std::string_view entry =
                Trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
            if (!ParseIpAddress(entry, client)) return TForwarded::Malformed;
            // With P and Q trusted, the fields "A, B" and "P, Q" are read as Q, P, B: client is B,
            // and A is never parsed.
            if (!trusted.Contains(client)) return TForwarded::Forwarded;
            if (comma == std::string_view::npos) break;
            rest = rest.substr(0, comma);
        }
    }
    return TForwarded::Forwarded;  // every entry a trusted proxy: the left-most
}
