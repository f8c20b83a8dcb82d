#pragma once
// The records of offscreen drawing: a handle naming a backend bitmap, an offscreen layer (a bitmap
// a control draws into, to cache what it draws or to give it a shadow) and the settings of a
// layer's drop shadow. Loading and caching bitmaps come on top of these.

#include <cstdint>
#include <memory>

#include "IGraphicsStructs.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{
class IControl;

// A value naming a bitmap; the bitmap itself is owned elsewhere (a cache or a layer).
struct IBitmapHandle
{
  APIBitmap* mBitmap = nullptr;  // borrowed; null for an empty handle
  int32_t mW = 0;                // width and height in 1x units
  int32_t mH = 0;
  int32_t mNumFrames = 1;
  bool mFramesAreHorizontal = false;
  WDL_StringBuf mResourceName;
};

// Made by IGraphics::BeginLayer, owned by whoever holds it after IGraphics::FinishLayer.
struct IOffscreenLayer
{
  std::unique_ptr<APIBitmap> mBitmap;  // owned
  IControl* mOwner = nullptr;          // borrowed; null without owner
  IRECT mOwnerBounds;     // the owner's bounds when made (kept current by IsLayerValid)
  IRECT mRect;            // editor units, aligned to device pixels
  bool mInvalid = false;  // the content must be redrawn
};

using ILayerPtr = std::unique_ptr<IOffscreenLayer>;

// The settings of a layer's drop shadow; the blur reads the blur size, the backend the rest.
struct IDropShadow
{
  IFillPattern mPattern{kColorBlack};  // colour or gradient of the shadow
  float mBlurSize = 0.f;               // 1x units
  float mXOffset = 0.f;                // 1x units, positive to the right
  float mYOffset = 0.f;                // 1x units, positive downwards
  float mOpacity = 1.f;                // weight of the pattern's alpha, clamped to 0..1 when used
  bool mDrawForeground = true;         // draw the layer's own content over its shadow
};

}  // namespace iplug::igraphics
