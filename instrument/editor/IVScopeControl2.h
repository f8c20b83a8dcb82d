#pragma once
// The waveform scope: the engine's one-cycle preview of both lanes, each drawn as a ribbon 8 units
// high around the trace, added onto the black backdrop (where they overlap they add to white).
// The last frame stays until the next. Main thread only.

#include "IControl.h"
#include "IVectorBase.h"
#include "SynthMeters.h"

namespace iplug::igraphics
{

// [main-thread]
template <int MAXNC = 2, int MAXBUF = 512>
class IVScopeControl2 : public IControl, public IVectorBase
{
public:
  static_assert(MAXNC == 2 && MAXBUF == kScopePoints, "the frame is the engine's preview packet");

  IVScopeControl2(const IRECT& bounds, const char* label, const IVStyle& style);

  void OnBoundsChanged() override;
  // A preview frame (message tag 0) of at least 4108 bytes replaces the frame shown.
  void OnDelegateMessage(int msgTag, int dataSize, const void* data) override;
  void DrawSelf(IGraphics& g) override;
  void DrawBody(IGraphics& g) override;

  IScopePacket mFrame;

private:
  void DrawRibbon(IGraphics& g, const float* samples, const IColor& color);
};

extern template class IVScopeControl2<2, 512>;

}  // namespace iplug::igraphics
