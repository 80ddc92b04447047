// The path of the object-level benchmarks: a closed 1000 x 600 rectangle of
// corner knots, as a new spline shape the caller's node takes over.
#pragma once
#include "support/spline_fixtures.h"

inline SplineShape* BenchFramePath() { return fixtures::NewSplineShape(fixtures::Rectangle(1000.0f, 600.0f)); }
