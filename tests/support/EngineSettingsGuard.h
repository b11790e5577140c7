#pragma once
// A guard that keeps the whole set of engine settings, the eclipse search's
// working window and the switches of the searches from its making, and puts
// every one of them back when it goes, however the test ends. Every test that
// writes a setting, or runs a computation that writes one (a click sets
// HouseSystem and TopocentricMode, an eclipse search sets
// EclipseSearchWindow), holds one, so that the tests of a program give the
// same results in any order in one process. The switches are set through it
// alone (UseShortcuts), so that none stays off after a test.

#include "foundation/EngineSettings.h"

class TEngineSettingsGuard {
public:
    TEngineSettingsGuard() = default;
    ~TEngineSettingsGuard()
    {
        Saved.Apply();
        ::EclipseShortcuts = SavedEclipseShortcuts;
        ::NewMoonShortcuts = SavedNewMoonShortcuts;
    }
    TEngineSettingsGuard(const TEngineSettingsGuard&) = delete;
    TEngineSettingsGuard& operator=(const TEngineSettingsGuard&) = delete;

    // Turns the shortcuts of the eclipse search and of the New Moon choice
    // on or off, until the next call or the guard's end.
    void UseShortcuts(bool on) const
    {
        ::EclipseShortcuts = on;
        ::NewMoonShortcuts = on;
    }

private:
    TEngineSettingsSet Saved;
    bool SavedEclipseShortcuts = ::EclipseShortcuts;
    bool SavedNewMoonShortcuts = ::NewMoonShortcuts;
};
