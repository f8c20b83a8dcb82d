// quillotron-host editor --measure-redraw: medians of full and one-control redraws.

#include "HostMeasureRedraw.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "HostInterrupt.h"

namespace host
{

namespace
{

// [main-thread] Milliseconds the view's redraw timer callback takes for what is dirty now.
double TimedRedraw(compat::HeadlessDriver& driver, NSView* view, SEL redraw)
{
  driver.ClearFrames();  // keeps one presented frame, not N of them
  const auto start = std::chrono::steady_clock::now();
  view->performSelector(redraw, nullptr);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

double Median(std::vector<double> times)
{
  std::sort(times.begin(), times.end());
  const size_t n = times.size();
  return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

}  // namespace

bool MeasureRedraw(compat::HeadlessDriver& driver, NSView* view, int frames, double scale,
                   NSPoint point, std::string& error)
{
  const SEL redraw = sel_registerName("onTimer:");
  if (!view || !view->respondsToSelector(redraw))
  {
    error = "the editor's view has no redraw timer to measure";
    return false;
  }
  std::vector<double> full, one;
  // Another scale the screens take (double, or half at the largest).
  const double other = scale * 2 <= compat::kMaxBackingScale ? scale * 2 : scale / 2;
  for (int i = 0; i < frames && !InterruptCatcher::Caught(); ++i)
  {
    // A change of backing scale and back leaves every control to draw again at this scale.
    driver.SetBackingScale(other);
    driver.SetBackingScale(scale);
    full.push_back(TimedRedraw(driver, view, redraw));
  }
  // One drag step at a time, down and up by a point, so the control ends where it began.
  using EButton = compat::HeadlessDriver::EButton;
  driver.MouseMove(point.x, point.y);
  driver.MouseDown(point.x, point.y, EButton::kLeft, 0, 1);
  TimedRedraw(driver, view, redraw);
  for (int i = 0; i < frames && !InterruptCatcher::Caught(); ++i)
  {
    driver.MouseDrag(point.x, point.y + (i % 2 ? -1 : 1));
    one.push_back(TimedRedraw(driver, view, redraw));
  }
  driver.MouseUp(point.x, point.y);
  TimedRedraw(driver, view, redraw);
  if (InterruptCatcher::Caught())
    return true;
  std::printf("full redraw: median %.3f ms over %d frames at scale %g\n", Median(full), frames,
              scale);
  std::printf("one control: median %.3f ms\n", Median(one));
  std::fflush(stdout);
  return true;
}

}  // namespace host
