/*
 * Sums the bytes held, overall and per address, under one lock. Admits reads the sums and reserves
 * nothing, so requests let in before their bytes are added can together exceed the bound.
 */
#include "server/AnswerMemory.h"

void TAnswerMemory::SetBound(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(FLock);
    FBound = bytes;
    // 800 bytes give a share of 100; below 8 the share is 0, which still admits an address without
    // an entry.
    FShare = bytes / SharesOfBound;
}

bool TAnswerMemory::Admits(const std::string& address)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (FHeld >= FBound) return false;
    const auto it = FHeldByAddress.find(address);
    return it == FHeldByAddress.end() || it->second < FShare;
}

void TAnswerMemory::Add(const std::string& address, std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(FLock);
    FHeld += bytes;
    FHeldByAddress[address] += bytes;
}

void TAnswerMemory::Remove(const std::string& address, std::size_t bytes)
{
    if (bytes == 0) return;
    std::lock_guard<std::mutex> lock(FLock);
    FHeld -= bytes;
    const auto it = FHeldByAddress.find(address);
    if (it == FHeldByAddress.end()) return;
    it->second -= bytes;
    if (it->second == 0) FHeldByAddress.erase(it);
}
