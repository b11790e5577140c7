#pragma once
// Memory of the module's answers that are made and not yet taken by their
// clients, overall and per client address. A request is let in while the
// answers held overall are below the bound and those held for its client's
// address below the address's share, an eighth of the bound, so that
// clients of one address that never read fill their share only. Answers
// being made when a bound is reached may take the sums beyond it by what
// they hold.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

class TAnswerMemory {
public:
    static constexpr std::size_t SharesOfBound = 8;

    void SetBound(std::size_t bytes);
    // Whether a request from address (its key, as AddressKey of
    // server/ForwardedFor.h gives it) is let in.
    bool Admits(const std::string& address);
    void Add(const std::string& address, std::size_t bytes);
    void Remove(const std::string& address, std::size_t bytes);

private:
    std::mutex FLock;
    std::size_t FBound = 0;
    std::size_t FShare = 0;
    std::size_t FHeld = 0;
    std::unordered_map<std::string, std::size_t> FHeldByAddress;
};
