#include "IResourceCache.h"

namespace iplug::igraphics
{

IResourceCache<APIBitmap> sBitmapCache;
IResourceCache<ISVGDocument> sSVGCache;

}  // namespace iplug::igraphics
