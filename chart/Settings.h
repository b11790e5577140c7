#pragma once
// The engine settings and shared constants under the name the chart's
// callers have long included; they live on the ground floor, which reads some
// of them too. New code includes foundation/EngineSettings.h itself.

#include "foundation/EngineSettings.h"
