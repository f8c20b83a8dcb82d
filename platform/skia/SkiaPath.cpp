/*
 * Records drawing commands as two lists that are read side by side: mVerbs says what to draw and
 * mPoints holds the mapped points each verb uses. Lines and curves first call EnsureContour, so a
 * move always comes before them, even after Close. Quadratics and arcs are reduced to cubics here,
 * and arcs are built from the other public calls.
 */
#include "SkiaPath.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics
{

namespace
{
SkiaPath::IPoint Map(const IAffineTransform& m, double x, double y)
{
  m.TransformPoint(x, y);
  return {x, y};
}
}  // namespace

void SkiaPath::Reset()
{
  mVerbs.clear();
  mPoints.clear();
  mHasCurrent = false;
  mLastMove = {0.0, 0.0};
}

void SkiaPath::MoveTo(const IAffineTransform& m, double x, double y)
{
  // Kept already mapped, so a contour restarted after Close begins at the same canvas point even
  // if the transform has changed.
  mLastMove = Map(m, x, y);
  mVerbs.push_back(kMove);
  mPoints.push_back(mLastMove);
  mHasCurrent = true;
}

void SkiaPath::EnsureContour()
{
  if (mHasCurrent)
    return;
  mVerbs.push_back(kMove);
  mPoints.push_back(mLastMove);
  mHasCurrent = true;
}

void SkiaPath::LineTo(const IAffineTransform& m, double x, double y)
{
  EnsureContour();
  mVerbs.push_back(kLine);
  mPoints.push_back(Map(m, x, y));
}

void SkiaPath::CubicTo(const IAffineTransform& m, double c1x, double c1y, double c2x, double c2y,
                       double x, double y)
{
  EnsureContour();
  mVerbs.push_back(kCubic);
  mPoints.push_back(Map(m, c1x, c1y));
  mPoints.push_back(Map(m, c2x, c2y));
  mPoints.push_back(Map(m, x, y));
}

void SkiaPath::QuadTo(const IAffineTransform& m, double cx, double cy, double x, double y)
{
  // Must run before mPoints.back() is read: it makes that the current point. After a close, the
  // last point stored would otherwise be the old contour's end, not its start.
  EnsureContour();
  // Raised to a cubic in canvas space: an affine map keeps the two-thirds rule.
  const IPoint p0 = mPoints.back();
  const IPoint c = Map(m, cx, cy);
  const IPoint p2 = Map(m, x, y);
  mVerbs.push_back(kCubic);
  // With 0, 3 and 6 as start, control and end on one axis, the cubic's controls are 2 and 4.
  mPoints.push_back({p0.x + 2.0 / 3.0 * (c.x - p0.x), p0.y + 2.0 / 3.0 * (c.y - p0.y)});
  mPoints.push_back({p2.x + 2.0 / 3.0 * (c.x - p2.x), p2.y + 2.0 / 3.0 * (c.y - p2.y)});
  mPoints.push_back(p2);
}

void SkiaPath::Close()
{
  if (!mHasCurrent)
    return;
  mVerbs.push_back(kClose);
  mHasCurrent = false;  // the next line starts again at the last move point
}

void SkiaPath::Arc(const IAffineTransform& m, double cx, double cy, double r, double a1, double a2,
                   bool winding)
{
  // A NaN sweep would pass the comparisons below and reach the conversion to a segment count.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(a1) ||
      !std::isfinite(a2))
    return;
  constexpr double kDeg = M_PI / 180.0;
  double sweep = a2 - a1;
  if (sweep >= 360.0 || sweep <= -360.0)
  {
    // A separate closed circle, clockwise from 3 o'clock, not joined to the current point.
    ArcSegments(m, cx, cy, r, 0.0, 2.0 * M_PI, false);
    Close();
    return;
  }
  // Gives the sweep the sign of the wanted direction. From 350 to 10 degrees it is -340, which
  // becomes 20 clockwise; from 10 to 350 with winding, 340 becomes -20.
  if (winding && sweep > 0.0)
    sweep -= 360.0;
  else if (!winding && sweep < 0.0)
    sweep += 360.0;
  // ArcSegments measures from 3 o'clock, hence the 90 degrees taken off.
  ArcSegments(m, cx, cy, r, (a1 - 90.0) * kDeg, sweep * kDeg, true);
}

void SkiaPath::ArcSegments(const IAffineTransform& m, double cx, double cy, double r,
                           double startRad, double sweepRad, bool join)
{
  const double x0 = cx + r * std::cos(startRad);
  const double y0 = cy + r * std::sin(startRad);
  if (join && mHasCurrent)
    LineTo(m, x0, y0);
  else
    MoveTo(m, x0, y0);
  // The small tolerance keeps rounding from adding a segment to an exact multiple of 90 degrees:
  // 180 gives 2, 200 gives 3. At least one segment avoids dividing by zero on an empty sweep.
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweepRad) / (M_PI / 2) - 1e-9)));
  const double step = sweepRad / n;
  // About 0.5523 for a quarter circle. It is negative for a negative sweep, which turns the
  // control points to the other side.
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);  // control length for a unit circle
  double a = startRad;
  for (int i = 0; i < n; ++i)
  {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    CubicTo(m, cx + r * (ca - k * sa), cy + r * (sa + k * ca), cx + r * (cb + k * sb),
            cy + r * (sb - k * cb), cx + r * cb, cy + r * sb);
    a = b;
  }
}

// Tests the mapped points, so a finite input that overflowed in the transform is caught too.
bool SkiaPath::IsFinite() const
{
  for (const IPoint& p : mPoints)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
  return true;
}

}  // namespace iplug::igraphics
