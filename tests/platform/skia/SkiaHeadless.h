#pragma once
// The real drawing backend with a platform that shows nothing, for the tests, the benchmarks and
// the fuzz target: an editor delegate without parameters, platform calls that do nothing, and
// fonts opened from files or bytes through the platform font functions.
#include <memory>

#include "CoreTextFont.h"
#include "IGEditorDelegate.h"
#include "IGraphicsSkia.h"

namespace skiatest
{
using namespace iplug::igraphics;

class SkiaTestDelegate : public iplug::igraphics::IGEditorDelegate
{
public:
  SkiaTestDelegate() : IGEditorDelegate(0) {}
  void BeginParamGestureFromEditor(int) override {}
  void EndParamGestureFromEditor(int) override {}
};

class SkiaHeadlessGraphics : public IGraphicsSkia
{
public:
  SkiaHeadlessGraphics(iplug::igraphics::IGEditorDelegate& delegate, int width, int height,
                       float drawScale = 1.f)
      : IGraphicsSkia(delegate, width, height, 60, drawScale)
  {
  }

  void QueryPointerPosition(float& x, float& y) override { x = y = 0.f; }
  void SetCursorHidden(bool, bool) override {}
  void EndNativeTextEntry() override {}
  void* CreateEditorView(void*) override { return nullptr; }
  void DestroyEditorView() override {}
  void* NativeView() override { return nullptr; }
  void OpenNativeTextField(int, const IText&, const IRECT&, int, const char*) override {}
  IPopupMenu* OpenNativeMenu(IPopupMenu&, const IRECT&, bool&) override { return nullptr; }
  PlatformFontPtr OpenPlatformFontFile(const char*, const char* fileName) override
  {
    return OpenCoreTextFontFile(fileName, "", "");
  }
  PlatformFontPtr OpenPlatformFontData(const char*, const void* data, int size) override
  {
    return OpenCoreTextFontData(data, size);
  }
};

// Parses an SVG document and draws it fitted into a layer of `bounds`, at its own size when it
// gives one, as an editor draws an image; false when the document is refused.
inline bool DrawSVGDocumentInLayer(SkiaHeadlessGraphics& g, const void* data, int size,
                                   const IRECT& bounds)
{
  std::shared_ptr<ISVGDocument> svg = g.ParseSVGDocument(data, size);
  if (!svg)
    return false;
  float w = 0.f, h = 0.f;
  if (svg->mContainerWidth == 0.f && svg->IntrinsicSize("px", 96.f, w, h))
  {
    svg->mContainerWidth = w;
    svg->mContainerHeight = h;
  }
  g.BeginLayer(nullptr, bounds, true);
  g.DrawSVGFitted(ISVGHandle{svg}, bounds, nullptr);
  ILayerPtr layer = g.FinishLayer();
  return true;
}

}  // namespace skiatest
