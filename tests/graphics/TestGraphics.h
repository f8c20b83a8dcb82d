#pragma once
// A graphics object for tests: a recording drawing backend and a fake platform. Every backend and
// platform call is written to one log, in order, as a short text; the platform's answers (pointer
// position, native menu choices) come from fields a test sets. With it a test sees exactly what a
// frame or an event asks of the backend and the host, before any pixel is drawn.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "IControl.h"
#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IPlugParameter.h"

namespace iplug::igraphics::test
{

// "%g" of each number, separated by blanks.
inline std::string Num(double v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

inline std::string Rect(const IRECT& r)
{
  return Num(r.L) + " " + Num(r.T) + " " + Num(r.R) + " " + Num(r.B);
}

// One mouse record at (x, y), moved by (dX, dY), without buttons or modifiers.
inline IMouseInfo At(float x, float y, float dX = 0.f, float dY = 0.f)
{
  return IMouseInfo{x, y, dX, dY, IMouseMod()};
}

// The entries of a log that start with prefix, in order.
std::vector<std::string> Filter(const std::vector<std::string>& log, const std::string& prefix);

// The steady clock of animations and frame times, stepped by the test while it lives.
class ScriptedClock
{
public:
  ScriptedClock() { CFCompatSetClock(&Read, this); }
  ~ScriptedClock() { CFCompatSetClock(nullptr, nullptr); }
  ScriptedClock(const ScriptedClock&) = delete;
  ScriptedClock& operator=(const ScriptedClock&) = delete;

  void AdvanceMs(double ms) { mSeconds += ms / 1000.0; }

private:
  static double Read(void* self) { return static_cast<ScriptedClock*>(self)->mSeconds; }
  double mSeconds = 1000.0;
};

// The delegate side: parameters, and the gestures and values the editor sends.
class TestDelegate : public IGEditorDelegate
{
public:
  // Parameter 0 double 0..10 step 1 (stepped), 1 enum of three, 2 double 0..1 unit "dB",
  // 3 bool "off"/"on", then plain doubles.
  explicit TestDelegate(int nParams = 6);

  void BeginParamGestureFromEditor(int paramIdx) override
  {
    mLog.push_back("begin " + std::to_string(paramIdx));
  }
  void EndParamGestureFromEditor(int paramIdx) override
  {
    mLog.push_back("end " + std::to_string(paramIdx));
  }
  void SetParamFromEditor(int paramIdx, double normalised) override
  {
    mLog.push_back("set " + std::to_string(paramIdx) + " " + Num(normalised));
    IGEditorDelegate::SetParamFromEditor(paramIdx, normalised);
  }
  bool ResizeRequestFromEditor(int width, int height, bool needsHostResize) override
  {
    mLog.push_back("resize request " + std::to_string(width) + " " + std::to_string(height) +
                   (needsHostResize ? " host" : ""));
    return true;
  }

  // Begins minus ends per parameter; all zero when the host saw balanced gestures.
  int OpenGestures() const;

  std::vector<std::string> mLog;
};

class TestBitmap : public APIBitmap
{
public:
  TestBitmap(int w, int h, float scale, float drawScale)
      : APIBitmap(nullptr, w, h, scale, drawScale)
  {
  }
};

class TestGraphics : public IGraphics
{
public:
  explicit TestGraphics(IGEditorDelegate& delegate, int width = 400, int height = 300,
                        float drawScale = 1.f)
      : IGraphics(delegate, width, height, 60, drawScale)
  {
  }

  void Log(std::string entry) { mLog.push_back(std::move(entry)); }

  // How the log writes a colour: "A,R,G,B"; a backend that names colours says so here.
  virtual std::string Color(const IColor& c) const
  {
    return std::to_string(c.A) + "," + std::to_string(c.R) + "," + std::to_string(c.G) + "," +
           std::to_string(c.B);
  }
  // " b<weight>" when a blend is given, else nothing.
  static std::string Blend(const IBlendSpec* blend)
  {
    return blend ? " b" + Num(blend->mWeight) : "";
  }
  // The log entries starting with prefix, in order.
  std::vector<std::string> LogOf(const std::string& prefix) const { return Filter(mLog, prefix); }

  // ---- Recording backend ----
  void StartFrame(float scale) override
  {
    Log("start " + Num(scale));
    IGraphics::StartFrame(scale);
  }
  void FinishFrame() override { Log("finish"); }
  void BlitBitmap(const IBitmapHandle& bitmap, const IRECT& dest, int srcX, int srcY,
                  const IBlendSpec*) override
  {
    Log("blit " + std::to_string(bitmap.mW) + "x" + std::to_string(bitmap.mH) + " " + Rect(dest) +
        " " + std::to_string(srcX) + " " + std::to_string(srcY));
  }
  void DrawBitmapRotated(const IBitmapHandle&, float cx, float cy, double angle,
                         const IBlendSpec*) override
  {
    Log("rotated " + Num(cx) + " " + Num(cy) + " " + Num(angle));
  }
  void PaintCircle(const IColor& c, float cx, float cy, float r, const IBlendSpec* b) override
  {
    Log("circle " + Color(c) + " " + Num(cx) + " " + Num(cy) + " " + Num(r) + Blend(b));
  }
  void* DrawingContext() override { return nullptr; }
  const char* DrawingBackendName() override { return "recording"; }
  void ReadLayerPixels(const IOffscreenLayer& layer, WDL_TypedBuf<uint8_t>& data) override;
  void CompositeShadowMask(IOffscreenLayer&, const WDL_TypedBuf<uint8_t>& mask,
                           const IDropShadow&) override
  {
    Log("shadow mask");
    mShadowMask.assign(mask.Get(), mask.Get() + mask.GetSize());
  }
  void SyncDrawTarget() override { Log("target " + std::to_string(LayerStackDepth())); }
  void PathReset() override { Log("path reset"); }
  void ApplyTransform(const IAffineTransform& m) override
  {
    Log("transform " + Num(m.xx) + " " + Num(m.yx) + " " + Num(m.xy) + " " + Num(m.yy) + " " +
        Num(m.tx) + " " + Num(m.ty));
  }
  void AfterControlDrawn(const IRECT& r) override { Log("drawn " + Rect(r)); }
  void SetClipRect(const IRECT& r) override { Log("clip " + Rect(r)); }
  APIBitmap* NewOffscreenBitmap(int w, int h, bool, float scale, float drawScale) override
  {
    Log("bitmap " + std::to_string(w) + "x" + std::to_string(h) + " " + Num(scale) + " " +
        Num(drawScale));
    return new TestBitmap(w, h, scale, drawScale);
  }
  int AlphaByteIndex() override { return 3; }
  bool LayerRowsFlipped() override { return false; }

  // ---- Fake platform ----
  void QueryPointerPosition(float& x, float& y) override
  {
    x = mPointerX;
    y = mPointerY;
  }
  void SetCursorHidden(bool hide, bool) override
  {
    Log(hide ? "cursor hide" : "cursor show");
    mPointerHidden = hide;
  }
  void EndNativeTextEntry() override { Log("end text field"); }
  void* CreateEditorView(void*) override
  {
    mViewOpen = true;
    return this;
  }
  void DestroyEditorView() override
  {
    Log("destroy view");
    mViewOpen = false;
  }
  void* NativeView() override { return mViewOpen ? this : nullptr; }
  void OpenNativeTextField(int paramIdx, const IText&, const IRECT& bounds, int maxLength,
                           const char* text) override
  {
    mLastFieldBounds = bounds;
    Log("text field " + std::to_string(paramIdx) + " " + std::to_string(maxLength) + " '" + text +
        "'");
  }
  // Shows nothing: answers with mMenuAnswer (null: dismissed).
  IPopupMenu* OpenNativeMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync) override;
  void ResizeNativeView(bool parentHasResized) override
  {
    Log(std::string("resize view") + (parentHasResized ? " parent" : ""));
  }
  void ResizeDrawSurface() override { Log("resize surface"); }

  std::vector<std::string> mLog;
  float mPointerX = 0.f;
  float mPointerY = 0.f;
  bool mViewOpen = false;
  // The native menu's answer: the index to choose in the shown menu, or -1 to dismiss it.
  int mMenuChoice = -1;
  bool mMenuAsync = false;
  std::function<void()> mDuringMenu;  // runs while the native menu is "open"
  IPopupMenu* mLastMenu = nullptr;
  IRECT mLastFieldBounds;
  // Pixels ReadLayerPixels returns (empty: rows of zero alpha of the layer's size).
  std::vector<uint8_t> mLayerPixels;
  std::vector<uint8_t> mShadowMask;
};

// A control that writes its events to a shared log as "<name> <event>" and can run a test's
// function after any of them (to remove itself, open a menu, ...).
class TestControl : public IControl
{
public:
  TestControl(std::string name, const IRECT& bounds, int paramIdx = -1,
              IActionFunction action = nullptr)
      : IControl(bounds, paramIdx, std::move(action)), mName(std::move(name))
  {
  }
  TestControl(std::string name, const IRECT& bounds, const std::vector<int>& paramIdxs)
      : IControl(bounds, paramIdxs), mName(std::move(name))
  {
  }
  ~TestControl() override;

  void DrawSelf(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseReleased(float x, float y, const IMouseMod&) override { Event("up", x, y); }
  void OnMouseDragged(float x, float y, float, float, const IMouseMod&) override
  {
    Event("drag", x, y);
  }
  void OnMouseDoubleClicked(float x, float y, const IMouseMod&) override { Event("dbl", x, y); }
  void OnScrollWheel(float x, float y, const IMouseMod&, float) override { Event("wheel", x, y); }
  bool OnKeyPressed(float x, float y, const IKeyPress&) override
  {
    Event("key", x, y);
    return mHandlesKeys;
  }
  void OnMouseHover(float x, float y, const IMouseMod& mod) override
  {
    IControl::OnMouseHover(x, y, mod);
    Event("hover", x, y);
  }
  void OnMouseExited() override
  {
    IControl::OnMouseExited();
    Event("exit");
  }
  void OnTouchAborted(float x, float y, const IMouseMod&) override { Event("cancel", x, y); }
  void OnFileDropped(const char* path) override { Event(std::string("drop ") + path); }
  void FillContextMenu(IPopupMenu& menu) override;
  void OnMenuChoice(IPopupMenu* menu, int valIdx) override;
  void OnContextMenuChoice(int itemIndex) override
  {
    Event("context " + std::to_string(itemIndex));
  }
  void OnTextEntryDone(const char* text, int valIdx) override
  {
    Event(std::string("text '") + text + "' " + std::to_string(valIdx));
  }

  void Event(const std::string& what, float x, float y)
  {
    Event(what + " " + Num(x) + " " + Num(y));
  }
  void Event(const std::string& what);

  std::string mName;
  std::vector<std::string>* mEvents = nullptr;  // borrowed, outlives this
  // Runs after each event, with the event's text.
  std::function<void(TestControl*, const std::string&)> mAfter;
  bool mHandlesKeys = false;
  std::vector<const char*> mContextItems;
};

}  // namespace iplug::igraphics::test
