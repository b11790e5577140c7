/*
 * Fills a chart record's inputs, then computes it in a second call that relies on them.
 */
#include "chart/CalculatorChart.h"

#include "chart/ChartDriver.h"
#include "foundation/EngineSettings.h"

void PrepareChartRecord(const TMomentPlace& moment, TChartRecord& record)
{
    record.PointOn.fill(0);
    for (uint8_t point : CalculatorPointFlags) record.PointOn[point] = 1;
    record.Moment = moment;
}

void ComputeCalculatorChart(TChartRecord& record, const std::string& client)
{
    TChartTurnLock busy(client);
    // The engine's settings are process-wide, so they change only while busy is held.
    HouseSystem = 0;
    TopocentricMode = 0;
    ComputeChart(record, 0, 1);
}
