// libFuzzer target for image and SVG loading through the drawing backend: the bytes are decoded
// as a PNG or JPEG bitmap and parsed as an SVG document, which is then sized and drawn into a
// small layer. Damaged input must give no bitmap or no document, never a read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "IGEditorDelegate.h"
#include "IGraphicsSkia.h"

namespace
{
using namespace iplug::igraphics;

class FuzzDelegate : public IGEditorDelegate
{
public:
  FuzzDelegate() : IGEditorDelegate(0) {}
  void BeginParamGestureFromEditor(int) override {}
  void EndParamGestureFromEditor(int) override {}
};

class FuzzGraphics : public IGraphicsSkia
{
public:
  explicit FuzzGraphics(IGEditorDelegate& d) : IGraphicsSkia(d, 64, 64, 60, 1.f) {}
  void QueryPointerPosition(float& x, float& y) override { x = y = 0.f; }
  void SetCursorHidden(bool, bool) override {}
  void EndNativeTextEntry() override {}
  void* CreateEditorView(void*) override { return nullptr; }
  void DestroyEditorView() override {}
  void* NativeView() override { return nullptr; }
  void OpenNativeTextField(int, const IText&, const IRECT&, int, const char*) override {}
  IPopupMenu* OpenNativeMenu(IPopupMenu&, const IRECT&, bool&) override { return nullptr; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static FuzzDelegate delegate;
  static FuzzGraphics g(delegate);
  if (size > (1u << 20))
    return 0;
  std::unique_ptr<APIBitmap> bitmap(g.DecodeBitmapData("fuzz", data, static_cast<int>(size), 1));
  if (std::shared_ptr<ISVGDocument> svg = g.ParseSVGDocument(data, static_cast<int>(size)))
  {
    float w = 0.f, h = 0.f;
    if (svg->mContainerWidth == 0.f && svg->IntrinsicSize("px", 96.f, w, h))
    {
      svg->mContainerWidth = w;
      svg->mContainerHeight = h;
    }
    g.BeginLayer(nullptr, IRECT(0, 0, 16, 16), true);
    g.DrawSVGFitted(ISVGHandle{svg}, IRECT(0, 0, 16, 16), nullptr);
    ILayerPtr layer = g.FinishLayer();
  }
  return 0;
}
