#pragma once
// quillotron-host editor --measure-redraw N: how long the open editor takes to draw, timed on the
// wall clock around the view's own redraw, for a look at the drawing cost (benchmarks in bench/
// hold the figures we track).

#include <string>

#include "AppKit.h"
#include "HeadlessDriver.h"

namespace host
{

// [main-thread] Times N redraws of the whole view (every control dirty after a backing-scale round
// trip) and N redraws after one drag step of the control under `point` (pressed there, then
// dragged down and up by a point in turn, and released), and prints both medians. An interrupt
// (InterruptCatcher) stops it between redraws, with nothing printed and the drag released, for the
// caller to report. False with a message in error when the view cannot redraw.
bool MeasureRedraw(compat::HeadlessDriver& driver, NSView* view, int frames, double scale,
                   NSPoint point, std::string& error);

}  // namespace host
