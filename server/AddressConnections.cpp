/*
 * Keeps a count per key under one lock; a key has an entry only while its count is above zero.
 */
#include "server/AddressConnections.h"

void TAddressConnections::SetBound(unsigned perAddress)
{
    std::lock_guard<std::mutex> lock(FLock);
    FBound = perAddress;
}

bool TAddressConnections::Admits(const std::string& key)
{
    std::lock_guard<std::mutex> lock(FLock);
    const auto it = FOpen.find(key);
    // With a bound of 2, a key at 1 passes and one at 2 does not; a key without an entry passes
    // even at bound 0.
    return it == FOpen.end() || it->second < FBound;
}

void TAddressConnections::Opened(const std::string& key)
{
    std::lock_guard<std::mutex> lock(FLock);
    ++FOpen[key];
}

void TAddressConnections::Closed(const std::string& key)
{
    std::lock_guard<std::mutex> lock(FLock);
    const auto it = FOpen.find(key);
    if (it == FOpen.end()) return;
    if (--it->second == 0) FOpen.erase(it);
}
