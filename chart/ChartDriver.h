#pragma once
// The chart engine's entry point: a chart from its local moment, with daily
// speeds from a second pass 40 seconds later, and the process-wide engine
// lock under which every chart computation runs.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "chart/ChartRecord.h"

// The engine lock. It guards the engine's module-wide state: the settings,
// the Sun's values kept by the Sun's driver, EclipseSearchWindow and a house
// system chosen for a polar chart. Not re-entrant: a thread that holds it
// must not take it again. Take it through TChartBusyLock.
extern std::mutex ChartBusy;

// Holds ChartBusy for the life of the object, so that it is released on every
// path out of the scope, exceptions included.
class TChartBusyLock {
public:
    TChartBusyLock() : hold_(ChartBusy) {}
    TChartBusyLock(const TChartBusyLock&) = delete;
    TChartBusyLock& operator=(const TChartBusyLock&) = delete;

private:
    std::lock_guard<std::mutex> hold_;
};

// Holds ChartBusy for the life of the object, taken in turn across clients:
// while the lock is busy, the waiting holders line up by client (the
// address of the request that computes), and the lock goes to the oldest
// waiter of the client whose turn it is, after which that client goes to
// the back of the line. A client's computation thus waits behind at most one
// of each other client's, however many each has waiting. Holders taken
// through TChartBusyLock do not line up; they take ChartBusy as it comes.
class TChartTurnLock {
public:
    explicit TChartTurnLock(const std::string& client);
    ~TChartTurnLock();
    TChartTurnLock(const TChartTurnLock&) = delete;
    TChartTurnLock& operator=(const TChartTurnLock&) = delete;
};

// Holders of TChartTurnLock waiting for their turn.
std::size_t ChartTurnsWaiting();

// Computes a chart. The caller holds ChartBusy and has written PointOn and
// Moment.Zone, Latitude, Longitude; for time mode 0 also Moment.Year, Month,
// Day and LocalTime, for time mode 1 the record's T.
// Given:    timeMode  0: T from the local date, time and zone; 1: the local
//                     date and time (H.MMSS) from T; other: both as they stand
//           speedMode 0: one pass, the ...Next arrays and Speed NotComputed;
//                     1: a pass at T + SpeedStep kept in the ...Next arrays,
//                     then a pass at T, and the daily speeds (degrees per day,
//                     negative when retrograde) of the switched-on bodies;
//                     other: nothing is done
// A failure of a called routine ends the call (the record is then partly
// written) and reaches the caller.
void ComputeChart(TChartRecord& record, uint8_t timeMode, uint8_t speedMode);

// Module start-up of the chart driver. The engine lock is a constant-
// initialised mutex that exists, unlocked, from load time on, so there is
// nothing further to prepare; the call leaves ChartBusy unlocked.
void InitChartModule();
