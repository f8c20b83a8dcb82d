#include "IResourceCache.h"

#include <cstdio>

namespace iplug::igraphics
{

uint64_t ResourceKeyHash(const char* name, double scale)
{
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "-%.1fx", scale);
  // FNV-1a over the name, then the suffix: it only speeds up the comparison of names.
  uint64_t hash = 14695981039346656037ull;
  for (const char* text : {name, static_cast<const char*>(suffix)})
    for (const char* c = text; c && *c; ++c)
      hash = (hash ^ static_cast<uint8_t>(*c)) * 1099511628211ull;
  return hash;
}

IResourceCache<APIBitmap> sBitmapCache;
IResourceCache<ISVGDocument> sSVGCache;

}  // namespace iplug::igraphics
