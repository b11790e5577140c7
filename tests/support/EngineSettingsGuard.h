#pragma once
// A guard that keeps the whole set of engine settings, and the eclipse
// search's working window, from its making and puts every one of them back
// when it goes, however the test ends. Every test that writes a setting, or
// runs a computation that writes one (a click sets HouseSystem and
// TopocentricMode, an eclipse search sets EclipseSearchWindow), holds one, so
// that the tests of a program give the same results in any order in one
// process.

#include <cstdint>

#include "foundation/EngineSettings.h"

class TEngineSettingsGuard {
public:
    TEngineSettingsGuard() = default;
    ~TEngineSettingsGuard() { Saved.Restore(); }
    TEngineSettingsGuard(const TEngineSettingsGuard&) = delete;
    TEngineSettingsGuard& operator=(const TEngineSettingsGuard&) = delete;

private:
    struct TValues {
        uint8_t HouseSystem = ::HouseSystem;
        uint8_t PolarHouseMode = ::PolarHouseMode;
        double PolarLatitudeLimit = ::PolarLatitudeLimit;
        uint8_t HouseMembershipMode = ::HouseMembershipMode;
        uint8_t TopocentricMode = ::TopocentricMode;
        uint8_t MeanNodeMode = ::MeanNodeMode;
        uint8_t WhiteMoonMode = ::WhiteMoonMode;
        uint8_t ParsMode = ::ParsMode;
        uint8_t HelioHouseMode = ::HelioHouseMode;
        uint8_t ApparentPositionMode = ::ApparentPositionMode;
        uint8_t EclipseSearchMode = ::EclipseSearchMode;
        uint8_t EclipseMinCoverage = ::EclipseMinCoverage;
        int32_t SiderealColumn = ::SiderealColumn;
        uint8_t DeltaTMode = ::DeltaTMode;
        uint8_t DateOrder = ::DateOrder;
        uint8_t TwelveHourClock = ::TwelveHourClock;
        TPointFormula PictureFormula = ::PictureFormula;
        int32_t EclipseSearchWindow = ::EclipseSearchWindow;

        void Restore() const {
            ::HouseSystem = HouseSystem;
            ::PolarHouseMode = PolarHouseMode;
            ::PolarLatitudeLimit = PolarLatitudeLimit;
            ::HouseMembershipMode = HouseMembershipMode;
            ::TopocentricMode = TopocentricMode;
            ::MeanNodeMode = MeanNodeMode;
            ::WhiteMoonMode = WhiteMoonMode;
            ::ParsMode = ParsMode;
            ::HelioHouseMode = HelioHouseMode;
            ::ApparentPositionMode = ApparentPositionMode;
            ::EclipseSearchMode = EclipseSearchMode;
            ::EclipseMinCoverage = EclipseMinCoverage;
            ::SiderealColumn = SiderealColumn;
            ::DeltaTMode = DeltaTMode;
            ::DateOrder = DateOrder;
            ::TwelveHourClock = TwelveHourClock;
            ::PictureFormula = PictureFormula;
            ::EclipseSearchWindow = EclipseSearchWindow;
        }
    };
    TValues Saved;
};
