/*
 * Holds a list of rectangles and can reduce it to rectangles that cover the same area without
 * overlapping. Optimize drives that work: it drops rectangles without area, cuts overlaps away
 * through SubtractBand or SplitCorner, then joins neighbours. CanMerge serves both passes, telling
 * whether an overlap spans a rectangle from side to side and whether two neighbours form one
 * rectangle. Optimize removes, appends and reorders entries, so an index taken before it may name
 * another rectangle afterwards.
 */
#include "IGraphicsStructs.h"

#include <algorithm>

namespace iplug::igraphics
{

void IRECTList::Set(int index, const IRECT& r)
{
  // An index outside the list is ignored; Set does not grow the list.
  if (index >= 0 && index < Size())
    mRects[static_cast<size_t>(index)] = r;
}

IRECT IRECTList::Get(int index) const
{
  if (index < 0 || index >= Size())
    return IRECT();
  return mRects[static_cast<size_t>(index)];
}

IRECT IRECTList::Bounds() const
{
  IRECT bounds;
  for (const IRECT& r : mRects)
    bounds = bounds.Union(r);
  return bounds;
}

void IRECTList::PixelAlign(float scale)
{
  for (IRECT& r : mRects)
    r.PixelAlign(scale);
}

namespace
{
bool HasArea(const IRECT& r) { return r.W() > 0.f && r.H() > 0.f; }
}  // namespace

// True when the union of both covers nothing beyond them: they share both edges on one axis and
// touch or overlap on the other. For example, (0, 0, 10, 10) and (0, 10, 10, 20) qualify.
bool IRECTList::CanMerge(const IRECT& a, const IRECT& b)
{
  if (a.Empty() || b.Empty())
    return true;
  if (a.L == b.L && a.R == b.R)
    return (a.T >= b.T && a.T <= b.B) || (a.T <= b.T && a.B >= b.T);
  if (a.T == b.T && a.B == b.B)
    return (a.L >= b.L && a.L <= b.R) || (a.L <= b.L && a.R >= b.L);
  return false;
}

// The band i must span the full width or height of the rectangle at index. Cutting (4, 0, 6, 10)
// out of (0, 0, 10, 10) keeps (0, 0, 4, 10) in place and appends (6, 0, 10, 10).
void IRECTList::SubtractBand(std::vector<IRECT>& list, const IRECT& i, int index)
{
  const IRECT r = list[static_cast<size_t>(index)];
  IRECT kept;
  IRECT beyond;  // stays empty unless the band crosses r
  if (r.L != i.L)
  {
    kept = IRECT(r.L, r.T, i.L, r.B);
    if (r.R != i.R)
      beyond = IRECT(i.R, r.T, r.R, r.B);
  }
  else if (r.T != i.T)
  {
    kept = IRECT(r.L, r.T, r.R, i.T);
    if (r.B != i.B)
      beyond = IRECT(r.L, i.B, r.R, r.B);
  }
  else if (r.R != i.R)
    kept = IRECT(i.R, r.T, r.R, r.B);
  else
    kept = IRECT(r.L, i.B, r.R, r.B);
  list[static_cast<size_t>(index)] = kept;
  if (HasArea(beyond))
    list.push_back(beyond);
}

// Here i covers one corner. Cutting (6, 6, 10, 10) out of (0, 0, 10, 10) appends (0, 0, 10, 6) and
// keeps (0, 6, 6, 10).
void IRECTList::SplitCorner(std::vector<IRECT>& list, const IRECT& i, int index)
{
  const IRECT r = list[static_cast<size_t>(index)];
  IRECT appended, kept;
  if (r.L != i.L && r.T != i.T)
  {
    appended = IRECT(r.L, r.T, r.R, i.T);
    kept = IRECT(r.L, i.T, i.L, r.B);
  }
  else if (r.L != i.L)
  {
    appended = IRECT(r.L, r.T, i.L, i.B);
    kept = IRECT(r.L, i.B, r.R, r.B);
  }
  else if (r.T != i.T)
  {
    appended = IRECT(r.L, r.T, r.R, i.T);
    kept = IRECT(i.R, i.T, r.R, r.B);
  }
  else
  {
    appended = IRECT(i.R, r.T, r.R, i.B);
    kept = IRECT(r.L, i.B, r.R, r.B);
  }
  list[static_cast<size_t>(index)] = kept;
  list.push_back(appended);
}

void IRECTList::Optimize()
{
  std::vector<IRECT>& rects = mRects;
  std::erase_if(rects, [](const IRECT& r) { return !HasArea(r); });
  if (rects.empty())
    return;

  auto size = [&rects] { return static_cast<int>(rects.size()); };
  auto at = [&rects](int k) -> IRECT& { return rects[static_cast<size_t>(k)]; };
  auto removeAt = [&rects](int k) { rects.erase(rects.begin() + k); };

  // Overlap pass: afterwards no two rectangles share any area. Pieces appended by a cut are
  // visited later like the others.
  for (int i = 0; i < size() - 1; ++i)
  {
    int j = i + 1;
    while (j < size())
    {
      const IRECT a = at(i);
      const IRECT b = at(j);
      if (a.Contains(b))
      {
        removeAt(j);
        continue;
      }
      if (b.Contains(a))
      {
        removeAt(i);
        // Another rectangle has moved into slot i, so its comparisons start afresh.
        j = i + 1;
        continue;
      }
      // Rectangles that only touch share no area and are left alone.
      const IRECT overlap = a.Intersect(b);
      if (HasArea(overlap))
      {
        if (CanMerge(a, overlap))
          SubtractBand(rects, overlap, i);
        else if (CanMerge(b, overlap))
          SubtractBand(rects, overlap, j);
        else
          SplitCorner(rects, overlap, b.Area() <= a.Area() ? j : i);
      }
      ++j;
    }
  }

  // Merge pass: neighbours sharing a full edge become one, until no pair can.
  bool merged = true;
  // Each merge shortens the list by one, so the repeated scan ends.
  while (merged)
  {
    merged = false;
    for (int i = 0; i < size() && !merged; ++i)
      for (int j = i + 1; j < size() && !merged; ++j)
        if (CanMerge(at(i), at(j)))
        {
          at(j) = at(i).Union(at(j));
          removeAt(i);
          merged = true;
        }
  }
}

}  // namespace iplug::igraphics
