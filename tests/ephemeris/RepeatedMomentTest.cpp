// The drivers of one moment share the values they compute from the same time
// (Delta T, the obliquities, the nutation, the Sun's vector): a full set
// computed in one run gives, bit for bit, what each driver gives when every
// shared value was last computed for another moment.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "ephemeris/BodyDrivers.h"
#include "ephemeris/Geocentric.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/Frames.h"
#include "tests/support/EngineSettingsGuard.h"

namespace {

// Calls every routine whose values the drivers share with a time and a Sun
// that no driver of the moment under test uses.
void UseAnotherMoment(double T)
{
    const double other = T + 0.37;
    (void)ApplyDeltaT(other);
    (void)TrueObliquity(other);
    double X = 0.2, Y = -0.7, Z = 0.1, lon, lat;
    EclipticToEquatorialVector(other - 1.0, X, Y, Z);
    ApplyNutation(other - 1.0, X, Y, Z);
    RaDecToEcliptic(other, 12.0, -3.0, lon, lat);
    double PX, PY, PZ, SX, SY, SZ, GX, GY, GZ, d, VX, VY, VZ;
    GeocentricPosition(other - 1.0, 10.0, 1.0, 1.5, SunSeriesL + 1.0, SunSeriesB, SunSeriesR,
                       GeoCodeMars, GeoModeApparent, PX, PY, PZ, SX, SY, SZ, GX, GY, GZ, d, VX, VY,
                       VZ);
}

// Bits of the outputs of the Sun, the Moon and the eight planets at T; with
// fresh, every driver runs after UseAnotherMoment.
std::vector<uint64_t> FullSet(double T, bool fresh)
{
    std::vector<uint64_t> bits;
    auto keep = [&bits](std::initializer_list<double> values) {
        for (double v : values) bits.push_back(std::bit_cast<uint64_t>(v));
    };
    double a, b, c, d, e, f, g, h;
    if (fresh) UseAnotherMoment(T);
    SunEphemeris(T, a, b, c, d, e, f);
    keep({a, b, c, d, e, f});
    if (fresh) UseAnotherMoment(T);
    MoonEphemeris(T, a, b, c, d, e, f);
    keep({a, b, c, d, e, f});
    for (int32_t body = 2; body <= 9; ++body) {
        if (fresh) UseAnotherMoment(T);
        PlanetEphemeris(body, T, a, b, c, d, e, f, g, h);
        keep({a, b, c, d, e, f, g, h});
    }
    return bits;
}

TEST(RepeatedMoment, SharedValuesAreThoseComputedAnew)
{
    const TEngineSettingsGuard settings;
    const double times[] = {-4.2, -1.05, 0.0, 0.5, 0.8612345, 1.0, 1.2499, 3.0};
    for (int32_t deltaT : {0, 1}) {
        for (int32_t apparent : {0, 1}) {
            DeltaTMode = deltaT;
            ApparentPositionMode = apparent;
            for (double T : times) {
                const std::vector<uint64_t> shared = FullSet(T, false);
                const std::vector<uint64_t> anew = FullSet(T, true);
                ASSERT_EQ(shared.size(), anew.size());
                for (std::size_t i = 0; i < shared.size(); ++i) {
                    EXPECT_EQ(shared[i], anew[i])
                        << "T=" << T << " DeltaTMode=" << deltaT << " apparent=" << apparent
                        << " output " << i << ": " << std::bit_cast<double>(shared[i])
                        << " shared, " << std::bit_cast<double>(anew[i]) << " anew";
                }
            }
        }
    }
}

}  // namespace
