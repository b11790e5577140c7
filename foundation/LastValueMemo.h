#pragma once
// The one memo of the engine's repeated computations: the body drivers of one
// moment ask the same routines again and again with the same arguments (the
// time, the Sun's position, a body's mean anomaly), and each such routine
// keeps the values of its last arguments in one TLastValueMemo.
//
// A memo holds one entry: the bit patterns of the last arguments and the
// values computed from them. It gives the kept values for arguments with the
// same bits and computes anew otherwise, so what it gives is what the
// computation gives, bit for bit; the computations it serves are pure.
//
// Every memo is a thread_local variable of the unit that owns it: it needs no
// lock and is never shared. Threads that compute charts hold the engine lock
// (ChartBusy) anyway; the memos keep nothing that a later chart, of any
// settings, could read wrongly, since their values depend on their
// arguments alone. The memos of the engine:
//   foundation/Calendar.cpp   DeltaT: Delta T of T
//   foundation/Frames.cpp     TrueObliquity: eps of T; RaDecToEcliptic: its
//                             sine and cosine; EclipticToEquatorialVector:
//                             those of the mean obliquity of T2000;
//                             ApplyNutation: the nutation terms of T2000
//   ephemeris/Geocentric.cpp  the Sun's vector of T and the Sun's L, B, R
//   ephemeris/SeriesEngine.cpp MeanAnomalyCosSin: cosine and sine of x
//   chart/NewMoons.cpp        LunationTime: the periodic terms of a lunation
//                             (one memo per lunation modulo 64) and the
//                             secular terms of the chart time

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

template <class TValue, std::size_t ArgumentCount = 1>
class TLastValueMemo {
public:
    // The values of these arguments: the kept ones when the arguments have
    // the bits of the last call, else those that compute(TValue&) writes.
    template <class TCompute, class... TArgs>
    const TValue& Of(TCompute&& compute, TArgs... args)
    {
        static_assert(sizeof...(TArgs) == ArgumentCount, "one key per argument");
        const std::array<uint64_t, ArgumentCount> key{std::bit_cast<uint64_t>(args)...};
        if (!valid_ || key != key_) {
            compute(value_);
            key_ = key;
            valid_ = true;
        }
        return value_;
    }

private:
    bool valid_ = false;
    std::array<uint64_t, ArgumentCount> key_{};
    TValue value_{};
};
