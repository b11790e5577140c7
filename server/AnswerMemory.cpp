#include "server/AnswerMemory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

void TAnswerMemory::SetBound(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(FLock);
    FBound = bytes;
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

std::string ClientAddressKey(const sockaddr* address)
{
    if (!address) return {};
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return std::string(reinterpret_cast<const char*>(&v4->sin_addr), sizeof v4->sin_addr);
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return std::string(reinterpret_cast<const char*>(&v6->sin6_addr), sizeof v6->sin6_addr);
    }
    return {};
}

std::string ClientAddressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (!address) return {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text,
                  sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
                  sizeof text);
    return text;
}
