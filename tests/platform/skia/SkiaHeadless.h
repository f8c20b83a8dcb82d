#pragma once
// The real drawing backend with a platform that shows nothing, for the tests, the benchmarks and
// the fuzz target: an editor delegate without parameters, platform calls that do nothing, and
// fonts opened from files or bytes through the platform font functions.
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

}  // namespace skiatest
