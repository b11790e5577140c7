#include "chart/ChartDriver.h"

#include <condition_variable>

#include "chart/ChartPoints.h"
#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/FairTurns.h"
#include "foundation/TextUtils.h"

std::mutex ChartBusy;

namespace {

// The line of TChartTurnLock: whether a holder has the turn, and the
// waiting ones by client. Each waiter sleeps on a condition of its own, so
// that giving the turn wakes only the one it goes to.
struct TTurnWaiter {
    std::condition_variable Wake;
    bool Given = false;
};
std::mutex TurnsLock;
TFairTurns<TTurnWaiter*> TurnsWaiting;
bool TurnTaken = false;

// The zone of the moment in Julian centuries. The time step subtracts it in
// double precision; ChartUT (foundation/Calendar.h) does the same subtraction
// in extended precision. The two differ by one unit of the last bit of T at
// some moments: measured over a million moments at random dates, times of
// day and zones of whole minutes (up to 12 hours either way), 25 of the years
// -1500 to 3500 and 409 of the years 1900 to 2100 (zones of 10:19 most
// often). The chart keeps the double step, so that its T is the one its
// records have always held; tests/chart/ChartDriverTest.cpp pins both steps
// on moments where they differ.
double ZoneInCenturies(const TChartRecord& r)
{
    return DmsToDeg(r.Moment.Zone) * OneDayInCenturies / 24.0;
}

// Time step before a pass: 0 the chart time from the local moment, 1 the
// local moment from the chart time, any other mode nothing.
void TimeStep(TChartRecord& r, uint8_t timeMode)
{
    if (timeMode == 0) {
        r.T =
            CalendarToT(r.Moment.Year, r.Moment.Month, r.Moment.Day, DmsToDeg(r.Moment.LocalTime)) -
            ZoneInCenturies(r);
    } else if (timeMode == 1) {
        double hours, hms;
        TToCalendar(r.T + ZoneInCenturies(r), r.Moment.Year, r.Moment.Month, r.Moment.Day, hours,
                    hms);
        r.Moment.LocalTime = hms;
    }
}

}  // namespace

TChartTurnLock::TChartTurnLock(const std::string& client)
{
    {
        std::unique_lock<std::mutex> lock(TurnsLock);
        if (TurnTaken) {
            TTurnWaiter me;
            TurnsWaiting.Push(client, &me);
            me.Wake.wait(lock, [&me] { return me.Given; });
        }
        TurnTaken = true;
    }
    ChartBusy.lock();
}

TChartTurnLock::~TChartTurnLock()
{
    ChartBusy.unlock();
    std::lock_guard<std::mutex> lock(TurnsLock);
    TTurnWaiter* next = nullptr;
    if (TurnsWaiting.Take([](const std::string&) { return true; }, next)) {
        // Under the lock: the waiter cannot see its turn, and end, before
        // it is woken.
        next->Given = true;
        next->Wake.notify_one();
    } else {
        TurnTaken = false;
    }
}

std::size_t ChartTurnsWaiting()
{
    std::lock_guard<std::mutex> lock(TurnsLock);
    return TurnsWaiting.Size();
}

void ComputeChart(TChartRecord& r, uint8_t timeMode, uint8_t speedMode)
{
    if (speedMode == 0) {
        TimeStep(r, timeMode);
        CalcChartPoints(r);
        for (TPointArray* a : {&r.LongitudeNext, &r.SiderealLongitudeNext, &r.NodeLongitudeNext,
                               &r.DeclLongitudeNext, &r.DeclinationNext})
            a->fill(NotComputed);
        r.PhaseNext.fill(NotComputed);
        return;
    }
    if (speedMode != 1) return;

    // First pass, 40 seconds after the moment.
    const double T0 = r.T;
    if (timeMode == 0) {
        TimeStep(r, 0);
        r.T = r.T + SpeedStep;
    } else if (timeMode == 1) {
        r.T = T0 + SpeedStep;
        TimeStep(r, 1);
    }
    CalcChartPoints(r);
    const TPointArray longitude = r.Longitude;
    const TPointArray declination = r.Declination;
    const TPointArray sidereal = r.SiderealLongitude;
    const TPointArray node = r.NodeLongitude;
    const TPointArray declLongitude = r.DeclLongitude;
    const TBodyArray phase = r.Phase;

    // Second pass, at the moment itself.
    if (timeMode == 0) {
        TimeStep(r, 0);
    } else if (timeMode == 1) {
        r.T = T0;
        TimeStep(r, 1);
    }
    CalcChartPoints(r);

    for (int i = 0; i < BodyCount; ++i)
        if (r.PointOn[i] != 0)
            r.Speed[i] = SignedArc(r.Longitude[i], longitude[i]) * OneDayInCenturies / SpeedStep;

    r.LongitudeNext = longitude;
    r.DeclinationNext = declination;
    r.SiderealLongitudeNext = sidereal;
    r.NodeLongitudeNext = node;
    r.DeclLongitudeNext = declLongitude;
    r.PhaseNext = phase;
}

void InitChartModule() {}
