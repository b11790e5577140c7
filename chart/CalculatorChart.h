#pragma once
// The price-level calculator's chart: the points it switches on and the one
// engine call that computes them at the calculator's settings.

#include <array>
#include <cstdint>
#include <string>

#include "chart/ChartRecord.h"

// Chart points switched on in the calculator's chart record before each
// computation: Sun to Pluto, Eclipse, New Moon, the twelve cusps, North Node
// and White Moon. Every other switch is 0.
inline constexpr std::array<uint8_t, 26> CalculatorPointFlags{
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32};

// Writes the calculator's point switches (CalculatorPointFlags on, every
// other switch off) and the moment into a chart record.
void PrepareChartRecord(const TMomentPlace& moment, TChartRecord& record);

// Computes a prepared chart record: takes the engine lock in the turn of
// client (the address of the request that asks, "" when unknown;
// TChartTurnLock), sets the house system to 0 (Topocentric) and the
// topocentric correction off, runs ComputeChart with time mode 0 and daily
// speeds, and releases the lock on every path (also when the computation
// throws). The two settings stay as written after the call.
void ComputeCalculatorChart(TChartRecord& record, const std::string& client = std::string());
