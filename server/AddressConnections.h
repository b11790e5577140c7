#pragma once
// The connections open at once from each client address, counted under the
// address's key (server/ForwardedFor.h: an IPv6 client by its /64), and the
// bound on them (--connections-per-address). The front asks Admits when a
// connection is accepted and counts it from its start to its close, all on
// the daemon's one thread; a trusted proxy's connections are not counted.

#include <mutex>
#include <string>
#include <unordered_map>

class TAddressConnections {
public:
    void SetBound(unsigned perAddress);
    // Whether a new connection from key is taken: fewer than the bound open.
    bool Admits(const std::string& key);
    void Opened(const std::string& key);
    void Closed(const std::string& key);

private:
    std::mutex FLock;
    unsigned FBound = 0;
    std::unordered_map<std::string, unsigned> FOpen;
};
