#pragma once
// The topocentric position in one piece, every sine and product formed for
// the one place: the reference that the parallax's parts (foundation/Frames.h)
// must give bit for bit, for the frames' tests and the eclipse grid's.

#include <cmath>

#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/Frames.h"

inline void OnePieceTopocentric(double longitude, double latitude, double geoLatitude,
                                double geoLongitude, double T, double distance,
                                double& topoLongitude, double& topoLatitude)
{
    const double sp = SinDeg(0.00244277 / distance);
    double sl, cl, sb, cb, sf, cf, st, ct, se, ce;
    SinCosDeg(longitude, sl, cl);
    SinCosDeg(latitude, sb, cb);
    SinCosDeg(geoLatitude, sf, cf);
    SinCosDeg(15.0 * LocalSiderealTime(T, geoLongitude), st, ct);
    SinCosDeg(TrueObliquity(T), se, ce);
    const double n = cl * cb - sp * cf * ct;
    topoLongitude = ModReal(360, ArcTanXY(sl * cb - sp * (sf * se + cf * ce * st), n) * RadToDeg);
    const double num = CosDeg(topoLongitude) * (sb - sp * (sf * ce - cf * se * st));
    if (n == 0.0)
        topoLatitude = num > 0 ? 90.0 : (num < 0 ? -90.0 : 0.0);
    else
        topoLatitude = std::atan(num / n) * RadToDeg;
}
