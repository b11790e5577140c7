/*
 * Pins the numbering that ties point names, named constants, house cusps and the chart record's
 * arrays together. A point's number is its index in the name table and in the 40-entry arrays, so
 * inserting or reordering a point shifts the ones after it and fails here.
 */
#include "chart/ChartRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

TEST(PointNames, TextsAsTheReportPrintsThem)
{
    const char* const names[40] = {
        "Sun",        "Moon",       "Mercury",    "Venus",      "Mars",         "Jupiter",
        "Saturn",     "Uranus",     "Neptune",    "Pluto",      "Chiron",       "Ceres",
        "Juno",       "Pallas",     "Vesta",      "Eclipse",    "Eclipse Next", "New Moon",
        "Asc",        "2-H",        "3- H",       "IC",         "5- H",         "6- H",
        "DSC",        "8- H",       "9- H",       "MC",         "11- H",        "12- H",
        "North Node", "South Node", "White Moon", "Black Moon", "Picture",      "Prs Fortune",
        "Prs Saturn", "Proserpine", "Ep",         "Vx"};
    for (int i = 0; i < ChartPointCount; ++i) {
        EXPECT_EQ(PointNames[i], names[i]) << "point " << i;
        // The longest text now is "Eclipse Next" with 12 characters, which leaves two to spare.
        EXPECT_LE(PointNames[i].size(), 14u) << "point " << i;
    }
    // The second cusp has no space after its hyphen while the third has one; evening out the
    // spacing changes the pinned text.
    EXPECT_EQ(PointNames[19], "2-H");
    EXPECT_EQ(PointNames[20], "3- H");
}

// Looks each constant up by its text: were cpMC 26 instead of 27, it would read "9- H".
TEST(ChartPoint, NumbersOfTheNamedPoints)
{
    EXPECT_EQ(PointNames[cpSun], "Sun");
    EXPECT_EQ(PointNames[cpPluto], "Pluto");
    EXPECT_EQ(PointNames[cpJuno], "Juno");
    EXPECT_EQ(PointNames[cpNewMoon], "New Moon");
    EXPECT_EQ(PointNames[cpAsc], "Asc");
    EXPECT_EQ(PointNames[cpMC], "MC");
    EXPECT_EQ(PointNames[cpHouse12], "12- H");
    EXPECT_EQ(PointNames[cpNorthNode], "North Node");
    EXPECT_EQ(PointNames[cpPicture], "Picture");
    EXPECT_EQ(PointNames[cpVertex], "Vx");
    EXPECT_EQ(cpVertex, ChartPointCount - 1);
}

TEST(CuspPoints, CuspKIsPoint17PlusK)
{
    // Cusps count from 1, so entry 0 is not checked; cusp 10 gives 27, the MC.
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(CuspPoints[k], 17 + k) << "cusp " << k;
    EXPECT_EQ(CuspPoints[1], cpAsc);
    EXPECT_EQ(CuspPoints[4], cpIC);
    EXPECT_EQ(CuspPoints[7], cpDsc);
    EXPECT_EQ(CuspPoints[10], cpMC);
}

TEST(TChartRecord, NotComputedAndLayout)
{
    EXPECT_EQ(NotComputed, 1e10);
    TChartRecord r;
    EXPECT_EQ(r.Longitude.size(), 40u);
    EXPECT_EQ(r.PointOn.size(), 40u);
    // Speed is shorter than the other arrays: its last index is 9, Pluto.
    EXPECT_EQ(r.Speed.size(), 10u);
    static_assert(std::is_same_v<decltype(r.PointOn)::value_type, int16_t>);
    static_assert(std::is_same_v<decltype(r.Moment.Year), int32_t>);
    // A string or vector member would stop the build here.
    static_assert(std::is_trivially_copyable_v<TChartRecord>);
}

}  // namespace
