#include "IGraphicsStructs.h"

namespace iplug::igraphics
{

void IRECTList::Set(int index, const IRECT& r)
{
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

}  // namespace iplug::igraphics
