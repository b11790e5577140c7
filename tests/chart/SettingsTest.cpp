/*
 * Pins the default values of the global engine settings, the default picture formula and a few
 * shared constants. ExpectDefaults is used twice: on the settings as they stand, and after
 * TEngineSettingsGuard has gone out of scope with every setting changed. The settings are globals
 * shared by the whole test program, so a test that changes them without the guard would make these
 * checks depend on the order of the tests.
 */
#include "foundation/EngineSettings.h"

#include <gtest/gtest.h>

#include "tests/support/EngineSettingsGuard.h"

namespace {

// Checks that every setting and the search window hold their defaults.
void ExpectDefaults()
{
    struct Case {
        const char* name;
        int64_t value, expected;
    };
    // The table is built anew on each call, so it holds the settings as they are at that moment.
    const Case cases[] = {
        {"HouseSystem", HouseSystem, 1},
        {"PolarHouseMode", PolarHouseMode, 0},
        {"HouseMembershipMode", HouseMembershipMode, 0},
        {"TopocentricMode", TopocentricMode, 0},
        {"MeanNodeMode", MeanNodeMode, 0},
        {"WhiteMoonMode", WhiteMoonMode, 0},
        {"ParsMode", ParsMode, 1},
        {"HelioHouseMode", HelioHouseMode, 1},
        {"ApparentPositionMode", ApparentPositionMode, 1},
        {"EclipseSearchMode", EclipseSearchMode, 1},
        {"EclipseMinCoverage", EclipseMinCoverage, 50},
        {"SiderealColumn", SiderealColumn, 1},
        {"DeltaTMode", DeltaTMode, 1},
        {"DateOrder", DateOrder, 1},
        {"TwelveHourClock", TwelveHourClock, 1},
        {"EclipseSearchWindow", EclipseSearchWindow, 35},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(PolarLatitudeLimit, 66.0);
    EXPECT_EQ(PictureFormula.Length, 5);
}

TEST(Settings, DefaultsInForce)
{
    ExpectDefaults();
}

TEST(Settings, GuardPutsEverySettingBack)
{
    {
        // The inner block ends the guard's life before the defaults are checked. Each value
        // assigned below differs from its default, so a setting that was not restored is noticed.
        const TEngineSettingsGuard settings;
        HouseSystem = 7;
        PolarHouseMode = 2;
        PolarLatitudeLimit = 60.3;
        HouseMembershipMode = 1;
        TopocentricMode = 1;
        MeanNodeMode = 1;
        WhiteMoonMode = 1;
        ParsMode = 0;
        HelioHouseMode = 2;
        ApparentPositionMode = 0;
        EclipseSearchMode = 0;
        EclipseMinCoverage = 95;
        SiderealColumn = 5;
        DeltaTMode = 0;
        DateOrder = 0;
        TwelveHourClock = 0;
        EclipseSearchWindow = 5000;
        PictureFormula = TPointFormula{3, {0, 251, 1}};
    }
    ExpectDefaults();
    // ExpectDefaults looks only at the formula's length. The three-token formula leaves token 4 at
    // 0, so finding 2 here shows that the tokens came back too.
    EXPECT_EQ(PictureFormula.Tokens[4], 2);
}

TEST(Settings, PictureFormulaIsSunPlusMoonMinusMercury)
{
    ASSERT_EQ(PictureFormula.Length, 5);
    const uint8_t tokens[] = {0, 250, 1, 251, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PictureFormula.Tokens[i], tokens[i]) << "token " << i;
    constexpr TPointFormula atCompileTime{3, {0, 251, 1}};  // formulas are literal types
    static_assert(atCompileTime.Tokens[1] == 251);
}

TEST(Settings, SharedConstants)
{
    EXPECT_EQ(OneDayInCenturies, 2.737850787e-5);
    EXPECT_NE(OneDayInCenturies, 1.0 / 36525);  // the ten-digit value itself
    EXPECT_EQ(TropicalYearDays, 365.24219879);
    // The step is 40 seconds expressed in centuries, about 1.27e-8.
    EXPECT_NEAR(SpeedStep, 40 * OneDayInCenturies / 86400, 1e-20);
    // The reciprocals are compared exactly, so the L suffixes matter: they keep the fractional
    // masses from being rounded to double first.
    const long double masses[] = {329390,  6023650, 408523, 3098710, 1047.346L,
                                  3498.5L, 22869,   19314,  3000000};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(PlanetMasses[i], 1.0L / masses[i]) << "mass " << i;
}

}  // namespace
