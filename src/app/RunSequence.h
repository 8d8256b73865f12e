#pragma once
// One press of START: the whole run, from capturing the working directory to showing the
// plotter, driven through the window operations of a RunHost.

#include "app/RunHost.h"

namespace navorel {

// The plotter's client area in pixels, in the window and in every picture rendered
// without one: the area configuration places the plot centre from it.
inline constexpr int PlotterClientWidth = 904;
inline constexpr int PlotterClientHeight = 602;

// Runs steps 1 to 20 of a run. A run-ending error (an input refused before anything is
// written, a north orientation that is not an integer, a floating-point fault) is thrown
// as RunError; everything written before it stays. Result files that could not be
// written are reported at the end as a RunError too, after the plotter was shown.
void StartClick(RunHost &host);

} // namespace navorel
