#pragma once
// What both parts of the golden corpus use: a fixed stream of choices
// (splitmix64) and the 64-bit FNV-1a digest.

#include <cstddef>
#include <cstdint>
#include <vector>

struct TRandom {
    uint64_t State;

    uint64_t Next()
    {
        uint64_t z = (State += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    bool OneIn(int n) { return Below(n) == 0; }
    template <class T>
    const T& Pick(const std::vector<T>& v)
    {
        return v[static_cast<std::size_t>(Below(static_cast<int>(v.size())))];
    }
};

inline constexpr uint64_t DigestStart = 0xcbf29ce484222325ULL;

// The digest h carried on over one byte.
inline uint64_t DigestByte(uint64_t h, unsigned char byte)
{
    return (h ^ byte) * 0x100000001b3ULL;
}
