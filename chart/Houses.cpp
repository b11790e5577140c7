// House systems, the polar-latitude rule and house membership.

#include "chart/Houses.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/Angles.h"
#include "foundation/Calendar.h"
#include "foundation/EngineSettings.h"
#include "foundation/Frames.h"
#include "foundation/TextUtils.h"

namespace {

// The layer that stands in for the desktop dialog (see Houses.h).
TPolarChooser polarChooser = CancelPolarQuestion;
TFormNotifier formNotifier;

// Longitude where the house circle whose pole has tangent q meets the
// ecliptic, A being the circle's right ascension offset (degrees).
double AscOf(double A, double q, double cosEps, double sinEps) {
    return ArcTanXYDeg(SinDeg(A), CosDeg(A) * cosEps - q * sinEps);
}

// Degrees to radians and back as x pi / 180 and x 180 / pi, in extended
// precision.
double ToRadians(double x) {
    return static_cast<double>(static_cast<long double>(x) * PiExt / 180.0L);
}
double ToDegrees(double x) {
    return static_cast<double>(static_cast<long double>(x) * 180.0L / PiExt);
}

// Semi-arc of the clamped Placidus equation: a root of
// x - arccos(clamp(-q sin(f x + RAMC))) in 0..180 by bisection. The function
// is at most 0 at x = 0 and at least 0 at x = 180, so a root always exists.
double ClampedSemiArc(double RAMC, double f, double q) {
    auto G = [&](double x) {
        const double c = std::clamp(-q * SinDeg(f * x + RAMC), -1.0, 1.0);
        return x - ArcCosSafe(c) * RadToDeg;
    };
    double lo = 0.0;
    double hi = 180.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        if (G(mid) <= 0.0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

}  // namespace

double HouseAngle(uint8_t k) { return 30.0 * k + 60.0; }

double PlacidusSemiArc(double start, double RAMC, double f, double q) {
    auto g = [&](double x) { return q * SinDeg(f * x + RAMC) + CosDeg(x); };
    double step = 10.0;
    double x = start;
    double p = 1.0;
    while (p > 0.0 || step > 0.0005) {
        p = g(x) * g(x + step);
        x = x + step;
        if (p < 0.0) {
            x = x - step;
            step = step / 2.0;
        }
        // No sign change within three turns: none exists (g repeats).
        if (!(x - start <= 1080.0)) return ClampedSemiArc(RAMC, f, q);
    }
    return x;
}

void TopocentricCusp(uint8_t k, double& cusp, double phi, double eps,
                     double RAMC) {
    const double sinR = std::sin(RAMC), cosR = std::cos(RAMC);
    const double sinE = std::sin(eps), cosE = std::cos(eps);
    const double sinP = std::sin(phi), cosP = std::cos(phi);
    // Frame: first axis to the east point, second to the equator on the
    // lower meridian, third to the north celestial pole.
    const double A[3] = {cosR * cosE, -sinR * cosE, sinE};  // longitude 90
    const double D[3] = {-sinR, -cosR, 0.0};                // longitude 0
    const double C[3] = {-sinE * cosR, sinE * sinR, cosE};  // ecliptic pole
    const double B[3] = {0.0, -cosP, sinP};                 // zenith
    const double tanP = (sinP / cosP) * (1.0 - (k - 1) / 3.0);
    const double N = std::sqrt(tanP * tanP + 1.0);
    const double a = (k - 1) * 0.5235987755982989;
    const double F[3] = {std::sin(a) / N, -std::cos(a) / N, tanP / N};
    double n[3] = {C[1] * F[2] - C[2] * F[1], C[2] * F[0] - C[0] * F[2],
                   C[0] * F[1] - C[1] * F[0]};
    bool flip;
    if (k == 1) {
        flip = n[0] < 0.0;
    } else {
        flip = n[0] * B[0] + n[1] * B[1] + n[2] * B[2] > 0.0;
    }
    if (flip) {
        n[0] = -n[0];
        n[1] = -n[1];
        n[2] = -n[2];
    }
    cusp = ArcTanXY(A[0] * n[0] + A[1] * n[1] + A[2] * n[2],
                    D[0] * n[0] + D[1] * n[1] + D[2] * n[2]);
}

void CuspsOfSystem(uint8_t system, const TChartRecord& chart, TCuspArray& cusps,
                   double T, double longitude, double RAMC, double eps,
                   double phi) {
    const double sinPhi = SinDeg(phi), cosPhi = CosDeg(phi);
    const double sinEps = SinDeg(eps), cosEps = CosDeg(eps);
    switch (system) {
        case 0: {  // TOPOCENTR
            const double phiR = ToRadians(phi), epsR = ToRadians(eps),
                         ramcR = ToRadians(RAMC);
            for (uint8_t k = 1; k <= 6; ++k) {
                double c;
                TopocentricCusp(k, c, phiR, epsR, ramcR);
                cusps[k - 1] = ToDegrees(c);
                cusps[k + 5] = cusps[k - 1] + 180.0;
            }
            break;
        }
        case 1: {  // PLACIDUS
            const double q = sinPhi * sinEps / (cosPhi * cosEps);
            for (int i = 7; i <= 12; ++i) {
                const double f = (i - 10) / 3.0;
                const double x = PlacidusSemiArc(0.0, RAMC, f, q);
                const double A = RAMC + f * x;
                cusps[i - 1] = ArcTanXYDeg(SinDeg(A), CosDeg(A) * cosEps);
            }
            for (int j = 1; j <= 6; ++j) cusps[j - 1] = cusps[j + 5] + 180.0;
            break;
        }
        case 2:  // REGIMONT
            for (uint8_t k = 1; k <= 12; ++k) {
                const double H = HouseAngle(k);
                cusps[k - 1] =
                    AscOf(RAMC + H, sinPhi * SinDeg(H) / cosPhi, cosEps, sinEps);
            }
            break;
        case 3:  // CAMPANUS
            for (uint8_t k = 1; k <= 12; ++k) {
                const double H = HouseAngle(k);
                const double F = ArcTanXYDeg(cosPhi * SinDeg(H), CosDeg(H));
                cusps[k - 1] =
                    AscOf(RAMC + F, sinPhi * SinDeg(F) / cosPhi, cosEps, sinEps);
            }
            break;
        case 4: {  // KOCH
            // The Midheaven's ascensional difference. Where tan phi tan eps
            // exceeds 1 the argument may leave -1..1; it is clamped there
            // (the Midheaven taken as never setting or never rising).
            const double arg = std::clamp(
                SinDeg(RAMC) * (sinPhi / cosPhi) * sinEps / cosEps, -1.0, 1.0);
            const double AD = ArcSinSafe(arg) * RadToDeg;
            for (uint8_t k = 1; k <= 12; ++k) {
                const double H = ModReal(360, 30.0 * k + 60.0);
                double g, s;
                if (H >= 0.0 && H < 180.0) {
                    g = H / 90.0 - 1.0;
                    s = 1.0;
                } else {
                    g = H / 90.0 - 3.0;
                    s = -1.0;
                }
                cusps[k - 1] =
                    AscOf(RAMC + H + g * AD, s * sinPhi / cosPhi, cosEps, sinEps);
            }
            break;
        }
        case 5: {  // EQUAL HOUSES ASC
            const double H = HouseAngle(1);
            cusps[0] = AscOf(RAMC + H, sinPhi * SinDeg(90.0) / cosPhi, cosEps,
                             sinEps);
            for (int k = 2; k <= 12; ++k) cusps[k - 1] = cusps[0] + 30.0 * (k - 1);
            break;
        }
        case 6: {  // EQUAL HOUSES MC
            const double R = 15.0 * LocalSiderealTime(T, longitude);
            const double epsMC = TrueObliquity(T);
            const double MC =
                ModReal(360, ArcTanXYDeg(SinDeg(R), CosDeg(R) * CosDeg(epsMC)));
            for (int k = 1; k <= 12; ++k)
                cusps[k - 1] = ModReal(360, MC + 30.0 * (k - 10));
            break;
        }
        case 7:  // SOLAR
            cusps[0] = chart.Longitude[cpSun];
            for (int k = 2; k <= 12; ++k) cusps[k - 1] = cusps[0] + 30.0 * (k - 1);
            break;
        case 8: {  // 30-EP
            const double theta =
                15.0 * LocalSiderealTime(ChartUT(chart.Moment),
                                         DmsToDeg(chart.Moment.Longitude));
            const double e = TrueObliquity(T);
            const double EP = ArcTanXYDeg(CosDeg(theta), -SinDeg(theta) * CosDeg(e));
            for (int k = 1; k <= 12; ++k)
                cusps[k - 1] = ModReal(360, EP + 30.0 * (k - 1));
            break;
        }
        case 9: {  // 1 DAY - 12 EP
            const double ut = ChartUT(chart.Moment);
            const double lon = DmsToDeg(chart.Moment.Longitude);
            const double e = TrueObliquity(T);
            for (int k = 1; k <= 12; ++k) {
                const double Tk = ut + (1.0 - 1.0 / TropicalYearDays) *
                                           OneDayInCenturies * (k - 1) / 12.0;
                const double theta = 15.0 * LocalSiderealTime(Tk, lon);
                cusps[k - 1] = ModReal(
                    360, ArcTanXYDeg(CosDeg(theta), -SinDeg(theta) * CosDeg(e)));
            }
            break;
        }
        case 10:  // MORINUS
            for (uint8_t k = 1; k <= 12; ++k) {
                const double A = RAMC + HouseAngle(k);
                cusps[k - 1] = ArcTanXYDeg(cosEps * SinDeg(A), CosDeg(A));
            }
            break;
        case 11: {  // WHOLE HOUSE
            const double asc = AscOf(RAMC + HouseAngle(1),
                                     sinPhi * SinDeg(90.0) / cosPhi, cosEps,
                                     sinEps);
            cusps[0] = 30.0 * std::trunc(asc / 30.0);
            for (int k = 2; k <= 12; ++k) cusps[k - 1] = cusps[0] + 30.0 * (k - 1);
            break;
        }
        default:  // no such system: nothing written
            break;
    }
}

void HouseCusps(const TChartRecord& chart, TCuspArray& cusps, double T,
                double longitude, double latitude) {
    uint8_t system = HouseSystem;
    if (std::fabs(chart.Moment.Latitude) > PolarLatitudeLimit &&
        (system < 5 || system > 11)) {
        if (PolarHouseMode == 0) {
            AskPolarHouseSystem();
            system = HouseSystem;
        } else if (PolarHouseMode == 1) {
            system = 9;
        }
    }
    const double RAMC = 15.0 * LocalSiderealTime(T, 0.0) + longitude;
    const double eps = TrueObliquity(T);
    const double phi =
        std::atan(SinDeg(latitude) * 1.0 / CosDeg(latitude)) * RadToDeg;
    CuspsOfSystem(system, chart, cusps, T, longitude, RAMC, eps, phi);
}

bool CuspsKnown(const TChartRecord& chart) {
    for (int k = 1; k <= 12; ++k)
        if (chart.Longitude[CuspPoints[k]] == NotComputed) return false;
    return true;
}

uint8_t HouseOfLongitude(const TChartRecord& chart, double x) {
    if (!CuspsKnown(chart)) return 0;
    if (HouseMembershipMode == 0) {
        const double xr = ModReal(360, x);
        for (uint8_t i = 1; i <= 12; ++i) {
            const uint8_t j = CycleIndex(i, 12, 1);
            if (InShorterArc(chart.Longitude[CuspPoints[i]], xr,
                             chart.Longitude[CuspPoints[j]]))
                return i;
        }
    } else if (HouseMembershipMode == 1) {
        const uint8_t s = SignOfLongitude(x);
        for (uint8_t i = 1; i <= 12; ++i)
            if (SignOfLongitude(chart.Longitude[CuspPoints[i]]) == s) return i;
    }
    return 0;
}

// ---- The polar question -----------------------------------------------------

TPolarAnswer CancelPolarQuestion(const TPolarQuestion&) { return {}; }

void SetPolarChooser(TPolarChooser chooser) {
    polarChooser = chooser ? std::move(chooser) : TPolarChooser(CancelPolarQuestion);
}

void SetFormNotifier(TFormNotifier notifier) { formNotifier = std::move(notifier); }

void AskPolarHouseSystem() {
    TPolarQuestion question;
    question.Caption = PolarQuestionCaption;
    question.Prompt = PolarQuestionPrompt;
    for (int s = 5; s <= 10; ++s) question.Items.push_back(HouseSystemNames[s]);
    question.Selected = 4;
    const TPolarAnswer answer = polarChooser(question);
    if (!answer.Ok) return;
    if (answer.Selected >= 0 && answer.Selected <= 5)
        HouseSystem = static_cast<uint8_t>(answer.Selected + 5);
    BroadcastToForms(PolarChoiceMessage, 0, 0);
}

void BroadcastToForms(int32_t message, uint16_t p1, int32_t p2) {
    const TFormNotifier host = formNotifier;  // a form may replace it
    auto count = [&]() -> int32_t {
        return host.ComponentCount ? host.ComponentCount() : 0;
    };
    int32_t noted = count();
    int32_t i = 0;
    while (i < noted) {
        int32_t now = count();
        if (now != noted) {
            noted = now;
            i = 0;
            continue;
        }
        if (host.IsForm && host.IsForm(i)) {
            if (host.Deliver) host.Deliver(i, message, p1, p2);
            now = count();
            if (now != noted) {
                noted = now;
                i = 0;
                continue;
            }
        }
        ++i;
    }
}
