// Memory of the New Moon and eclipse searches, per lunation.

#include "chart/LunationMemory.h"

#include <bit>
#include <cstddef>

#include "foundation/EngineSettings.h"

namespace {

constexpr std::size_t MemorySlots = 2048;
TLunationMemory LunationMemory[MemorySlots];

// Number of the current search (PrenatalNewMoon or FindSolarEclipses call);
// a lunation is taken from memory only when one of the last SearchesKept
// searches (the current one included) computed or used it: the pass before
// runs at most two searches.
uint64_t SearchNumber = 1;
constexpr uint64_t SearchesKept = 4;

}  // namespace

void BeginLunationSearch()
{
    ++SearchNumber;
}

TLunationMemory& LunationMemoryOf(int64_t lunation, double t)
{
    const auto n = static_cast<int64_t>(MemorySlots);
    TLunationMemory& m = LunationMemory[static_cast<std::size_t>(((lunation % n) + n) % n)];
    const uint64_t bits = std::bit_cast<uint64_t>(t);
    if (!m.Used || m.TimeBits != bits || SearchNumber - m.Search >= SearchesKept) {
        m = TLunationMemory{};
        m.Used = true;
        m.TimeBits = bits;
    }
    m.Search = SearchNumber;
    return m;
}

uint32_t DriverSettingsKey()
{
    return static_cast<uint32_t>(DeltaTMode) | static_cast<uint32_t>(ApparentPositionMode) << 8;
}

void ForgetEclipseSearches()
{
    for (TLunationMemory& m : LunationMemory) m = TLunationMemory{};
}
