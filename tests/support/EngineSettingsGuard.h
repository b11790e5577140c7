#pragma once
// A guard that keeps the whole set of engine settings, and the eclipse
// search's working window, from its making and puts every one of them back
// when it goes, however the test ends. Every test that writes a setting, or
// runs a computation that writes one (a click sets HouseSystem and
// TopocentricMode, an eclipse search sets EclipseSearchWindow), holds one, so
// that the tests of a program give the same results in any order in one
// process.

#include "foundation/EngineSettings.h"

class TEngineSettingsGuard {
public:
    TEngineSettingsGuard() = default;
    ~TEngineSettingsGuard() { Saved.Apply(); }
    TEngineSettingsGuard(const TEngineSettingsGuard&) = delete;
    TEngineSettingsGuard& operator=(const TEngineSettingsGuard&) = delete;

private:
    TEngineSettingsSet Saved;
};
