#pragma once
// The backend's current path: verbs and points in canvas space (already mapped by the user
// transform current when each was added). Arcs are stored as cubic segments of at most 90
// degrees and quadratics as cubics, so the record maps exactly through any affine transform.
// A line or curve without a current contour starts one at the last move point, or at (0, 0) in
// an empty path.

#include <vector>

#include "IGraphicsStructs.h"

namespace iplug::igraphics
{

class SkiaPath
{
public:
  enum EVerb : uint8_t
  {
    kMove,
    kLine,
    kCubic,
    kClose
  };
  struct IPoint
  {
    double x, y;
  };

  // [main-thread] Points are mapped through m as they are added.
  void Reset();
  void MoveTo(const IAffineTransform& m, double x, double y);
  void LineTo(const IAffineTransform& m, double x, double y);
  void CubicTo(const IAffineTransform& m, double c1x, double c1y, double c2x, double c2y, double x,
               double y);
  void QuadTo(const IAffineTransform& m, double cx, double cy, double x, double y);
  void Close();
  // Degrees clockwise from 12 o'clock; joined to the current point by a line (or started there).
  // A sweep of 360 degrees or more is a separate full circle; counter-clockwise when winding.
  void Arc(const IAffineTransform& m, double cx, double cy, double r, double a1, double a2,
           bool winding);

  bool Empty() const { return mVerbs.empty(); }
  bool IsFinite() const;  // every point a finite number

  std::vector<EVerb> mVerbs;
  std::vector<IPoint> mPoints;  // one per move or line, three per cubic

private:
  void EnsureContour();
  void ArcSegments(const IAffineTransform& m, double cx, double cy, double r, double startRad,
                   double sweepRad, bool join);

  bool mHasCurrent = false;  // a contour is open (after a move, line or curve; not after close)
  IPoint mLastMove{0.0, 0.0};
};

}  // namespace iplug::igraphics
