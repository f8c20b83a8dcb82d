#pragma once
// The editor's drawing and event object, one per open editor, owned by the editor delegate.
//
// It keeps the attached controls in a list in drawing order (index 0 is the background) and the
// special controls it makes itself (corner resizer, frame-time display, canvas text field, canvas
// popup menu, value bubbles) in fields beside the list. Controls are drawn bottom-up: the list in
// order, then the special controls, bubbles last; events are hit-tested top-down, and the pressed
// control keeps the pointer (a capture per touch) until the release.
//
// IGraphics is abstract: the drawing backend implements the drawing and offscreen operations and
// the platform layer the view, cursor and native menus and text fields. Every operation runs on
// the main thread ([main-thread]).

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include "IGraphicsLayer.h"
#include "IGraphicsStructs.h"
#include "ISVGDocument.h"
#include "PlatformFont.h"
#include "IPopupMenu.h"
#include "WDLHeapBuf.h"
#include "WDLPointerList.h"
#include "WDLStringBuf.h"

namespace iplug
{
class IParam;
struct IMidiMsg;
}  // namespace iplug

namespace iplug::igraphics
{
class IControl;
class ICornerResizerControl;
class IGEditorDelegate;
struct ITaggedEventInfo;

// Frame-time samples in seconds, kept by the frame-time display and written by StartFrame.
struct IFrameTimeRing
{
  static constexpr int kSize = 100;
  float mSamples[kSize] = {};
  int mWriteIndex = 0;
};

// The special controls kept beside the control list, in the order iteration visits them.
enum class ESpecialControl
{
  kFrameTimeDisplay,
  kCornerResizer,
  kTextEntry,
  kPopupMenu,
};

class IGraphics
{
public:
  IGraphics(IGEditorDelegate& delegate, int width, int height, int frameRate, float drawScale);
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- Frames (backend) [main-thread] -----------------------------------------------------------
  virtual void StartFrame(float scale);  // records the frame time for the frame-time display
  virtual void OnDrawingLayerReady(void* /*layer*/) {}
  virtual void OnDrawingLayerReleased() {}
  virtual void FinishFrame() {}

  // ---- Drawing (backend) [main-thread] ----------------------------------------------------------
  // The other drawing operations come with the drawing primitives.
  virtual void BlitBitmap(const IBitmapHandle& bitmap, const IRECT& dest, int srcX, int srcY,
                          const IBlendSpec* blend) = 0;
  virtual void* DrawingContext() = 0;
  virtual const char* DrawingBackendName() = 0;
  // A copy of the layer's pixels: rows top to bottom (unless LayerRowsFlipped), 4 bytes a pixel.
  virtual void ReadLayerPixels(const IOffscreenLayer& layer, WDL_TypedBuf<uint8_t>& data) = 0;
  virtual void CompositeShadowMask(IOffscreenLayer& layer, const WDL_TypedBuf<uint8_t>& mask,
                                   const IDropShadow& shadow) = 0;
  virtual void SyncDrawTarget() {}  // draw into the top layer, or the frame without layers
  virtual void PathReset() = 0;
  virtual void ApplyTransform(const IAffineTransform& matrix) = 0;
  virtual void AfterControlDrawn(const IRECT& /*clippedArea*/) {}
  // In 1x units under the device scale and layer offset, unaffected by the user transform.
  virtual void SetClipRect(const IRECT& r) = 0;

  // ---- Platform [main-thread] -------------------------------------------------------------------
  virtual void QueryPointerPosition(float& x, float& y) = 0;
  virtual void SetCursorHidden(bool hide, bool lock) = 0;
  virtual int ChangeCursorShape(int kind);  // returns the kind set before
  // Opens a web address or a file path with the system; false when nothing was opened. This
  // body opens nothing: the platform's graphics object (IGraphicsMac) overrides it.
  virtual bool OpenLink(const char* /*url*/) { return false; }
  virtual void EndNativeTextEntry() = 0;
  virtual void* CreateEditorView(void* parent) = 0;
  virtual void DestroyEditorView() = 0;
  virtual void* NativeView() = 0;
  virtual bool HasNativeView() { return NativeView() != nullptr; }
  virtual const char* PlatformName() { return ""; }
  virtual void OpenNativeTextField(int paramIdx, const IText& style, const IRECT& bounds,
                                   int maxLength, const char* text) = 0;
  // Synchronous unless the platform sets isAsync: the chosen (sub)menu with its chosen index set
  // and its choice function called, or null when dismissed.
  virtual IPopupMenu* OpenNativeMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync) = 0;
  virtual ~IGraphics();
  virtual bool HasTouchInput() { return false; }
  virtual float WindowScaleFactor() { return 1.f; }
  virtual void ResizeNativeView(bool /*parentHasResized*/) {}
  virtual void ResizeDrawSurface() {}
  virtual int SystemAppearance() { return 0; }
  // Platform services; the bodies here belong to a platform without them (nothing happens, the
  // answers are empty, false, or 2 for an alert).
  virtual void EmbedNativeView(const IRECT& /*bounds*/, void* /*view*/) {}
  virtual void DetachNativeView(void* /*view*/) {}
  virtual void WarpCursor(float /*x*/, float /*y*/) {}
  virtual void UpdateTooltips() {}
  virtual bool ReadClipboardText(WDL_StringBuf& out)
  {
    out.Set("");
    return false;
  }
  virtual bool WriteClipboardText(const char* /*text*/) { return false; }
  // type: the button set (0 OK, 1 OK/Cancel, 2 none, 3 Yes/Cancel/No, 4 Yes/No, 5 Retry/Cancel);
  // the result 1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No also goes to the completion function.
  virtual int ShowAlert(const char* /*title*/, const char* /*message*/, int /*type*/,
                        const std::function<void(int result)>& /*completion*/)
  {
    return 2;
  }
  // action 1 saves, any other opens; extensions separated by single spaces.
  virtual void ChooseFile(WDL_StringBuf& fileName, WDL_StringBuf& /*directory*/, int /*action*/,
                          const char* /*extensions*/)
  {
    fileName.Set("");
  }
  virtual void ChooseDirectory(WDL_StringBuf& directory) { directory.Set(""); }
  virtual bool ChooseColor(const IColor& /*start*/, const char* /*prompt*/,
                           const std::function<void(const IColor&)>& /*chosen*/)
  {
    return false;
  }
  virtual bool ShowInFileBrowser(WDL_StringBuf& /*path*/, bool /*select*/) { return false; }
  virtual void EnableTaggedEventKind(int kind);
  virtual APIBitmap* NewOffscreenBitmap(int width, int height, bool cacheable, float scale,
                                        float drawScale) = 0;  // owned by the caller
  virtual int AlphaByteIndex() = 0;
  virtual bool LayerRowsFlipped() = 0;
  virtual float CombinedPixelScale() const { return mBackingScale * mUserScale; }

  // ---- Drawing primitives [main-thread & drawing] -----------------------------------------------
  // Written once here on the path interface below; each resets the current path first. Angles of
  // arcs are degrees clockwise from 12 o'clock; rotations are degrees clockwise on screen.
  virtual void DrawSVGFitted(const ISVGHandle& svg, const IRECT& bounds, const IBlendSpec* blend);
  virtual void DrawSVGRotated(const ISVGHandle& svg, float cx, float cy, float width, float height,
                              double angle, const IBlendSpec* blend);
  virtual void DrawBitmapFitted(const IBitmapHandle& bitmap, const IRECT& bounds,
                                const IBlendSpec* blend);
  virtual void DrawBitmapRotated(const IBitmapHandle& bitmap, float cx, float cy, double angle,
                                 const IBlendSpec* blend);
  virtual void PlotPoint(const IColor& color, float x, float y, const IBlendSpec* blend);
  virtual void StrokeLine(const IColor& color, float x1, float y1, float x2, float y2,
                          const IBlendSpec* blend, float thickness);
  virtual void StrokeDottedLine(const IColor& color, float x1, float y1, float x2, float y2,
                                const IBlendSpec* blend, float thickness, float dashLength);
  virtual void StrokeTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                              float y3, const IBlendSpec* blend, float thickness);
  virtual void StrokeRect(const IColor& color, const IRECT& r, const IBlendSpec* blend,
                          float thickness);
  virtual void StrokeRoundRect(const IColor& color, const IRECT& r, float radius,
                               const IBlendSpec* blend, float thickness);
  virtual void StrokeRoundRectCorners(const IColor& color, const IRECT& r, float tl, float tr,
                                      float bl, float br, const IBlendSpec* blend, float thickness);
  virtual void StrokeArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                         const IBlendSpec* blend, float thickness);
  virtual void StrokeCircle(const IColor& color, float cx, float cy, float r,
                            const IBlendSpec* blend, float thickness);
  virtual void StrokeEllipse(const IColor& color, const IRECT& r, const IBlendSpec* blend,
                             float thickness);
  virtual void StrokeEllipseRotated(const IColor& color, float x, float y, float r1, float r2,
                                    float angle, const IBlendSpec* blend, float thickness);
  // Fewer than one point, or a null array, resets the path and draws nothing.
  virtual void StrokePolygon(const IColor& color, const float* x, const float* y, int count,
                             const IBlendSpec* blend, float thickness);
  virtual void StrokeDottedRect(const IColor& color, const IRECT& r, const IBlendSpec* blend,
                                float thickness, float dashLength);
  virtual void PaintTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3,
                             float y3, const IBlendSpec* blend);
  virtual void PaintRect(const IColor& color, const IRECT& r, const IBlendSpec* blend);
  virtual void PaintRoundRect(const IColor& color, const IRECT& r, float radius,
                              const IBlendSpec* blend);
  virtual void PaintRoundRectCorners(const IColor& color, const IRECT& r, float tl, float tr,
                                     float bl, float br, const IBlendSpec* blend);
  virtual void PaintCircle(const IColor& color, float cx, float cy, float r,
                           const IBlendSpec* blend);
  virtual void PaintEllipse(const IColor& color, const IRECT& r, const IBlendSpec* blend);
  virtual void PaintEllipseRotated(const IColor& color, float x, float y, float r1, float r2,
                                   float angle, const IBlendSpec* blend);
  virtual void PaintArc(const IColor& color, float cx, float cy, float r, float a1, float a2,
                        const IBlendSpec* blend);
  virtual void PaintPolygon(const IColor& color, const float* x, const float* y, int count,
                            const IBlendSpec* blend);
  virtual void StrokeGrid(const IColor& color, const IRECT& r, float xStep, float yStep,
                          const IBlendSpec* blend, float thickness);
  // y values (and x values when given) normalised 0..1, y upwards from the bottom edge.
  virtual void StrokeDataPlot(const IColor& color, const IRECT& r, const float* yValues, int count,
                              const float* xValues, const IBlendSpec* blend, float thickness);

  // [main-thread & drawing] Add to the current path; they neither reset nor draw it.
  void PathTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
  void PathRect(const IRECT& r);
  void PathRoundRect(const IRECT& r, float radius);
  void PathRoundRect(const IRECT& r, float tl, float tr, float bl, float br);
  void PathConvexPolygon(const float* x, const float* y, int count);
  void PathCircle(float cx, float cy, float r);
  void PathEllipse(const IRECT& r);
  void PathEllipse(float x, float y, float r1, float r2, float angle);
  void PathRadialSegment(float cx, float cy, float angle, float rMin, float rMax);

  // [main-thread & drawing] M = M x N, then handed to the backend.
  void ApplyRotation(double degrees);
  void ApplyScaling(float s);
  void ApplySkew(double xDegrees, double yDegrees);
  void ApplyMatrix(const IAffineTransform& n);
  // [main-thread & drawing] At the current transform; the blend is not applied.
  void RenderSVGDocument(const ISVGHandle& svg);
  // [any-thread] A fill pattern for the paint of a parsed SVG document.
  static IFillPattern PatternFromSVGPaint(const ISVGPaint& paint, float opacity);

  // ---- Path interface (backend) [main-thread & drawing] -----------------------------------------
  // [main-thread & drawing] Points are mapped through the transform current when they are added;
  // the paint, stroke width and dashes are in the user space current when the path is drawn.
  // The bodies here belong to a backend that draws nothing.
  virtual void PathCloseFigure() {}
  // Winding set: counter-clockwise. A sweep of 360 degrees or more adds a separate full circle.
  virtual void PathAddArc(float /*cx*/, float /*cy*/, float /*r*/, float /*a1*/, float /*a2*/,
                          bool /*winding*/ = false)
  {
  }
  virtual void PathStartAt(float /*x*/, float /*y*/) {}
  virtual void PathAddLine(float /*x*/, float /*y*/) {}
  virtual void PathAddCubic(float /*c1x*/, float /*c1y*/, float /*c2x*/, float /*c2y*/,
                            float /*x2*/, float /*y2*/)
  {
  }
  virtual void PathAddQuadratic(float /*cx*/, float /*cy*/, float /*x2*/, float /*y2*/) {}
  virtual void StrokeCurrentPath(const IFillPattern& /*pattern*/, float /*thickness*/,
                                 const IStrokeStyle& /*options*/, const IBlendSpec* /*blend*/)
  {
  }
  virtual void FillCurrentPath(const IFillPattern& /*pattern*/, const IFillStyle& /*options*/,
                               const IBlendSpec* /*blend*/)
  {
  }
  // [main-thread & drawing] The unpremultiplied colour of a device pixel of the current target;
  // transparent black outside it.
  virtual IColor ReadPixelColor(int /*x*/, int /*y*/) { return IColor(0, 0, 0, 0); }
  // [main-thread & drawing] A soft shadow of the rounded inner rectangle moved by xyDrop.
  virtual void DrawQuickShadow(const IRECT& /*inner*/, const IRECT& /*outer*/, float /*xyDrop*/,
                               float /*roundness*/, float /*blur*/, const IBlendSpec* /*blend*/)
  {
  }
  // [main-thread & drawing] Fills r (user units) with fn's colour at each device pixel centre:
  // fn gets the centre in user units relative to r's top-left corner and returns premultiplied
  // 0xAARRGGBB. The transform and clip apply; the edges are not anti-aliased.
  virtual void FillRectPerPixel(const IRECT& /*r*/,
                                const std::function<uint32_t(float x, float y)>& /*fn*/)
  {
  }

  // ---- Bitmaps, SVG documents and resource files [main-thread] ----------------------------------
  // [main-thread] A targetScale of 0 means the screen's scale rounded up. Failures (unsupported
  // type, missing file, bad data) give an empty handle.
  virtual IBitmapHandle FetchBitmap(const char* name, int frames = 1,
                                    bool framesAreHorizontal = false, int targetScale = 0);
  virtual IBitmapHandle FetchBitmap(const char* name, const void* data, int size, int frames = 1,
                                    bool framesAreHorizontal = false, int targetScale = 0);
  // units and dpi size a document that declares no absolute width (e.g. "px", 72).
  virtual ISVGHandle FetchSVG(const char* fileName, const char* units, float dpi);
  virtual ISVGHandle FetchSVG(const char* name, const void* data, int size, const char* units,
                              float dpi);
  // [main-thread] The whole file, or empty when it is missing or cannot be read whole.
  virtual void ReadResourceFile(const char* name, const char* type, WDL_TypedBuf<uint8_t>& out);
  // [main-thread] The source redrawn at targetScale and cached under cacheName.
  virtual IBitmapHandle MakeScaledBitmap(const IBitmapHandle& source, const char* cacheName,
                                         int targetScale);
  virtual void StoreBitmapInCache(const IBitmapHandle& bitmap, const char* cacheName);
  virtual void DropBitmapFromCache(const IBitmapHandle& bitmap);
  IBitmapHandle FetchBitmapAtScreenScale(const IBitmapHandle& bitmap);
  // [main-thread] Tries targetScale, then 3, 2 and 1; 1 when found, with the path and scale set.
  int SearchBitmapFile(const char* name, const char* extension, WDL_StringBuf& path,
                       int targetScale, int& foundScale);
  virtual const char* BundleIdentifier() { return ""; }
  virtual void* ResourceModuleHandle() { return nullptr; }

  // [main-thread] Backend: decoding into new bitmaps owned by the caller (null when the bytes do
  // not decode), and a parsed SVG document (null when they do not parse).
  virtual bool IsBitmapTypeSupported(const char* /*extension*/) { return false; }
  virtual APIBitmap* DecodeBitmapFile(const char* /*path*/, int /*scale*/, int /*location*/,
                                      const char* /*extension*/)
  {
    return nullptr;
  }
  virtual APIBitmap* DecodeBitmapData(const char* /*name*/, const void* /*data*/, int /*size*/,
                                      int /*scale*/)
  {
    return nullptr;
  }
  virtual std::shared_ptr<ISVGDocument> ParseSVGDocument(const void* /*data*/, int /*size*/)
  {
    return nullptr;
  }

  // ---- Fonts and text [main-thread] -------------------------------------------------------------
  // [main-thread] Opens the font on the platform, has the backend adopt it and the platform
  // remember it; false when either step fails.
  virtual bool RegisterFontFile(const char* fontId, const char* fileName);
  virtual bool RegisterFontData(const char* fontId, const void* data, int size);
  bool RegisterSystemFont(const char* fontId, const char* family, int style);
  // [main-thread] The laid-out width; an empty text returns 0 and leaves bounds as they are.
  virtual float MeasureTextBounds(const IText& style, const char* text, IRECT& bounds);
  void DrawTextInRect(const IText& style, const char* text, const IRECT& bounds,
                      const IBlendSpec* blend);
  void DrawTextAtPoint(const IText& style, const char* text, float x, float y,
                       const IBlendSpec* blend);
  // [main-thread] For a rotated style: rect becomes the bounding box of rect turned about the
  // origin, and (tx, ty) the move that aligns it in bounds. Nothing changes without rotation.
  void ComputeRotatedTextBounds(const IText& style, const IRECT& bounds, IRECT& rect, double& tx,
                                double& ty);
  void RotateMeasuredTextRect(const IText& style, const IRECT& bounds, IRECT& rect);
  // [main-thread & drawing] Frames are numbered from 1 and clamped to the strip.
  void DrawBitmapFrame(const IBitmapHandle& bitmap, const IRECT& bounds, int frame,
                       const IBlendSpec* blend);
  // [main-thread & drawing] One frame per character: frame 1 the space, c - 31 for code c.
  void DrawBitmapFontText(const IBitmapHandle& font, const IRECT& bounds, const IText& style,
                          const IBlendSpec* blend, const char* str, bool centreVertically,
                          bool multiline, int charWidth, int charHeight, int charOffset);
  void StrokeVerticalLineInRect(const IColor& color, const IRECT& r, float x,
                                const IBlendSpec* blend, float thickness);
  void StrokeHorizontalLineInRect(const IColor& color, const IRECT& r, float y,
                                  const IBlendSpec* blend, float thickness);
  void StrokeVerticalLine(const IColor& color, float x, float yLow, float yHigh,
                          const IBlendSpec* blend, float thickness);
  void StrokeHorizontalLine(const IColor& color, float y, float xLow, float xHigh,
                            const IBlendSpec* blend, float thickness);
  void StrokeRadialSegment(const IColor& color, float cx, float cy, float angle, float rMin,
                           float rMax, const IBlendSpec* blend, float thickness);

  // [main-thread] Platform: a font opened for registration (null when it cannot be), and the
  // record the platform keeps of a registered one.
  virtual PlatformFontPtr OpenPlatformFontFile(const char* /*fontId*/, const char* /*fileName*/)
  {
    return nullptr;
  }
  virtual PlatformFontPtr OpenPlatformFontData(const char* /*fontId*/, const void* /*data*/,
                                               int /*size*/)
  {
    return nullptr;
  }
  virtual PlatformFontPtr OpenPlatformSystemFont(const char* /*fontId*/, const char* /*family*/,
                                                 int /*style*/)
  {
    return nullptr;
  }
  virtual void RememberPlatformFont(const char* /*fontId*/, const PlatformFont& /*font*/) {}
  // [main-thread] Backend: makes a typeface of the font's bytes (the first one under an id stays).
  virtual bool AdoptPlatformFont(const char* /*fontId*/, const PlatformFont& /*font*/)
  {
    return false;
  }
  // [main-thread] Backend text: bounds become the laid-out rectangle; returns its width.
  virtual float PlatformMeasureText(const IText& /*style*/, const char* /*text*/, IRECT& /*bounds*/)
  {
    return 0.f;
  }
  virtual void PlatformDrawText(const IText& /*style*/, const char* /*text*/,
                                const IRECT& /*bounds*/, const IBlendSpec* /*blend*/)
  {
  }

  // ---- Control list [main-thread] ---------------------------------------------------------------
  // Takes ownership, or returns null (the caller keeps the control) when the tag is taken.
  IControl* AddControl(IControl* control, int tag = -1, const char* group = "");
  IControl* ControlWithTag(int tag) const;  // null when none
  void RemoveControl(IControl* control);
  void RemoveControl(int index);  // an index outside the list does nothing
  void RemoveControlWithTag(int tag);
  void RemoveControlsFrom(int firstIndex);
  void DeleteAllControls();
  // Deletes every control without ending gestures or any other platform call: for a platform's
  // destructor, which runs while the delegate may be half destroyed.
  void DeleteAllControlsQuietly() { DeleteAll(false); }
  void MoveControl(int index, float x, float y);
  void ResizeControl(int index, float width, float height);
  void SetControlBounds(int index, const IRECT& r);
  void MarkAllControlsDirty();
  void MarkAllControlsClean();
  int NControls() const { return mControlList.GetSize(); }
  IControl* GetControl(int index) const { return mControlList.Get(index); }  // null outside
  int ControlIndex(const IControl* control) const;                           // -1 when not listed
  // Whether the control is still owned here (listed, special or a bubble).
  bool HoldsControl(const IControl* control) const;
  bool ControlIsCaptured(const IControl* control) const;

  // Inserts a background at index 0 (every other control moves up), without tag, group or
  // OnAttached; prepare makes the three preparing calls of attaching first.
  void AttachBackground(IControl* control, bool prepare);

  // ---- Special controls [main-thread] -----------------------------------------------------------
  // Takes ownership. When that field is taken the given control is deleted and null returned.
  IControl* AttachSpecialControl(ESpecialControl which, IControl* control);
  // Deletes it, after clearing every reference to it (capture, hover, targets) and its hooks. A
  // prompt the canvas menu or text field still holds then ends: a menu's as dismissed, an entry's
  // as cancelled.
  void DeleteSpecialControl(ESpecialControl which);
  IControl* SpecialControl(ESpecialControl which) const;
  void AttachBubble(IControl* bubble);  // takes ownership
  int NBubbles() const { return mValueBubbles.GetSize(); }

  // ---- Backgrounds and special controls of the control library [main-thread] -----------------
  // Defined with the control classes they make, in the controls library, so only editors linking
  // it call them.
  void AddBackgroundPanel(const IFillPattern& pattern);  // mouse-transparent, no frame
  void AddBackgroundBitmap(const char* fileName);  // one frame at (0, 0); nothing drawn if missing
  void AddBackgroundSVG(const char* fileName);     // fitted to the editor, cached in a layer
  // Resizer colours: normal, hovered, while resizing; size in pixels at draw scale 1. A second
  // resizer changes nothing (the new one is deleted).
  void AddCornerResizer(int resizeMode, bool relayoutAfterResize, const IColor& color,
                        const IColor& hoverColor, const IColor& dragColor, float size);
  void AttachCornerResizer(ICornerResizerControl* control, int resizeMode,
                           bool relayoutAfterResize);
  void ShowFrameTimeDisplay(bool show);
  void AddBubble(const IText& text);
  // The bubble of the caller's touch (the first bubble without multi-touch) shows the text.
  void ShowValueBubble(IControl* caller, const char* text, EDirection direction, float anchorX,
                       float anchorY, IRECT minimumContentBounds);
  // Every listed control that is a vector control takes the style (and is not laid out again).
  void StyleAllVectorControls(const IVStyle& style);

  // Hooks the operations that add the canvas menu, the canvas text field and the frame-time
  // display install with them; DeleteSpecialControl clears them with their control.
  std::function<bool()> mCanvasMenuIsOpen;
  // Opens a menu on the canvas menu; false when it refuses (it is busy).
  std::function<bool(IPopupMenu& menu, const IRECT& bounds)> mCanvasMenuOpen;
  std::function<bool()> mCanvasEntryIsEditing;
  std::function<void(int paramIdx, const IText& style, const IRECT& bounds, int maxLength,
                     const char* text)>
      mCanvasEntryOpen;
  std::function<IFrameTimeRing*()> mFrameTimeRing;

  // ---- Iteration [main-thread] ------------------------------------------------------------------
  // The list in order, then the frame-time display, corner resizer, text field and popup menu
  // (each when set), then the bubbles. The list is re-read at every step, so a function may
  // remove controls; an iteration stops once the object is orphaned.
  void ForAllControls(const std::function<void(IControl*)>& func);
  void ForListedControls(const std::function<void(IControl*)>& func);
  void ForAllControlsInGroup(const char* group, const std::function<void(IControl*)>& func);
  // Listed controls with a value bound to paramIdx.
  void ForControlsOfParam(int paramIdx, const std::function<void(IControl*)>& func);
  void HideControlsOfParam(int paramIdx, bool hide);
  void DisableControlsOfParam(int paramIdx, bool disable);
  void ShowAutomationMarks(int paramIdx, bool show, int kind);
  void TickAllControls();

  // ---- Parameter helpers [main-thread] ----------------------------------------------------------
  void AssignParamNameToolTips();
  void UpdatePeers(IControl* caller, int valIdx);
  int RecordParamUnderPoint(float x, float y);
  int TakeParamUnderMouse();

  // ---- Size and scale [main-thread] -------------------------------------------------------------
  // A scale that is not a positive finite number changes nothing.
  void SetSizeAndScale(int width, int height, float drawScale, bool needsPlatformResize);
  void ApplyScreenScale(float screenScale);
  void SetRelayoutAfterResize(bool relayout) { mRelayoutAfterResize = relayout; }
  void SetDrawUnionOnly(bool unionOnly);
  void SetTooltipsEnabled(bool enable);
  void NotifyAppearanceChange(int appearance);
  int Width() const { return mEditorWidth; }
  int Height() const { return mEditorHeight; }
  float GetDrawScale() const { return mUserScale; }
  float GetScreenScale() const { return mBackingScale; }
  IGEditorDelegate* GetDelegate() const { return mEditorDelegate; }

  // ---- Dirty tracking and frames [main-thread] --------------------------------------------------
  // Appends the padded bounds of every control that needs drawing; true when there is one.
  bool IsDirty(IRECTList& rects);
  // One frame for the list (aligned and optimised in place); an empty list draws nothing.
  void DrawDirtyRects(IRECTList& rects);
  void Draw(const IRECT& area, float scale);
  void DrawControl(IControl* control, const IRECT& area, float scale);
  void PrepareRegion(const IRECT& region);

  // ---- Layers, transforms and clip [main-thread] ------------------------------------------------
  void BeginLayer(IControl* owner, const IRECT& r, bool memoryBacked);
  ILayerPtr FinishLayer();  // null without a layer
  void PushDrawingLayer(IOffscreenLayer* layer);
  void PushOwnedLayer(ILayerPtr& layer);  // takes ownership; null does nothing
  IOffscreenLayer* PopDrawingLayer();     // null when the stack is empty
  bool IsLayerValid(const ILayerPtr& layer);
  void CompositeLayer(const ILayerPtr& layer, const IBlendSpec* blend);
  void DrawLayerFitted(const ILayerPtr& layer, const IRECT& bounds, const IBlendSpec* blend);
  void DrawLayerRotated(const ILayerPtr& layer, double angleDegrees);
  void ApplyLayerDropShadow(ILayerPtr& layer, const IDropShadow& shadow);
  void ClipDrawingToRect(const IRECT& r);
  void SaveTransformState();
  void RestoreTransformState();
  void ApplyTranslation(float x, float y);
  void ApplyScaling(float sx, float sy);
  void ResetTransform(bool clearStack);
  const IAffineTransform& CurrentTransform() const { return mCurrentMatrix; }
  int TransformStackDepth() const { return static_cast<int>(mMatrixStack.size()); }
  int LayerStackDepth() const { return static_cast<int>(mLayerStack.size()); }

  // ---- Input dispatch [main-thread] -------------------------------------------------------------
  void DispatchMouseDown(const std::vector<IMouseInfo>& points);
  void DispatchMouseUp(const std::vector<IMouseInfo>& points);
  void DispatchMouseDrag(const std::vector<IMouseInfo>& points);
  void DispatchTouchCancel(const std::vector<IMouseInfo>& points);
  bool DispatchMouseOver(float x, float y, const IMouseMod& mod);  // a control is under it
  void DispatchMouseOut();
  bool DispatchDoubleClick(float x, float y, const IMouseMod& mod);
  void DispatchMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  bool DispatchKeyDown(float x, float y, const IKeyPress& key);  // handled
  bool DispatchKeyUp(float x, float y, const IKeyPress& key);
  // The keys no control handles play notes (QwertyMidiKeyHandler), sent to the delegate and then
  // to onMidi when set; replaces the key handler, whose held notes are released.
  void SetQwertyMidiKeyHandlerFunc(std::function<void(const IMidiMsg& msg)> onMidi);
  void DispatchDrop(const char* path, float x, float y);
  IControl* FindControlAt(bool capture, bool hover, uint64_t touchId, float x, float y);
  int HitTestControls(float x, float y, bool hover) const;  // list index or -1
  // Drops every capture and ends the parameter gestures the presses began.
  void ClearMouseCapture();
  void ResizeFromCorner(float x, float y);
  // Called by the view when the editor closes while the plug-in side is whole: drops the
  // captures, ends open gestures and any open text field.
  void EndUserInput();

  // ---- The plug-in disposed of during a call [main-thread] --------------------------------------
  // A host may dispose of the plug-in from inside a call into the editor: from a timer or
  // notification that runs in a native menu's or panel's nested loop, or as it hears of a value
  // or gesture the editor reports. The platform then orphans this object and runs `dispose` (which
  // destroys the plug-in, and this object with it) once the outermost call has returned; true.
  // False, with nothing done, when no call is in progress: the caller disposes at once.
  virtual bool DisposeAfterCurrentCall(const std::function<void()>& /*dispose*/) { return false; }
  // Forgets the prompts, captures, hover and open gestures without a word to anyone, and marks
  // this object orphaned: every call still running checks IsOrphaned after what it called and
  // returns at once, so nothing more reaches a control, the delegate or the host.
  void Orphan();
  bool IsOrphaned() const { return mOrphaned; }

  // ---- Value prompts and menus [main-thread] ----------------------------------------------------
  IParam* PromptForValue(IControl& control, const IRECT& bounds, int valIdx);
  void OpenTextEntry(IControl& control, const IText& style, const IRECT& bounds, const char* text,
                     int valIdx);
  void OpenPopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx);
  IPopupMenu* OpenMenuFor(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx,
                          bool isContext);
  void OpenContextMenuAt(int index, float x, float y);
  void OpenContextMenuFor(IControl* control, float x, float y);
  void ApplyTextEntryResult(const char* text);
  void ApplyMenuResult(IPopupMenu* chosen);
  bool CanvasMenuIsOpen() const { return mMenuControl && mCanvasMenuIsOpen && mCanvasMenuIsOpen(); }
  bool CanvasEntryIsEditing() const
  {
    return mEntryControl && mCanvasEntryIsEditing && mCanvasEntryIsEditing();
  }
  int OpenGestureCount() const { return static_cast<int>(mOpenGestures.size()); }

  // ---- Canvas menu and text field [main-thread] -------------------------------------------------
  // Creates the canvas popup menu (IPopupMenuControl) with the text style; every panel takes
  // bounds unless it has zero width (then panels are laid out by their menus). From then on it
  // presents every menu in place of the native menu. Nothing happens when there is one already.
  void AddPopupMenuControl(const IText& style, const IRECT& bounds);
  void RemovePopupMenuControl();
  // Creates the canvas text field (ITextEntryControl), which then takes every text prompt in
  // place of the native field. Nothing happens when there is one already.
  void AddTextEntryControl();
  void RemoveTextEntryControl();

  // ---- Tagged events [main-thread] --------------------------------------------------------------
  using IRegionHandler = std::function<void(IControl*, const ITaggedEventInfo&)>;
  void AddTaggedEventRegion(const IRECT& r, int kind, IRegionHandler handler);
  void ClearTaggedEventRegions();
  bool RespondsToTaggedEvent(float x, float y);
  void DispatchTaggedEvent(const ITaggedEventInfo& info);

  // ---- Fields -----------------------------------------------------------------------------------
  WDL_PointerList<IControl> mControlList;            // owned, drawing order
  std::unordered_map<int, IControl*> mTagToControl;  // borrowed from the list
  IControl* mResizeHandle = nullptr;                 // owned
  WDL_PointerList<IControl> mValueBubbles;           // owned
  IControl* mMenuControl = nullptr;                  // owned; null: native menus
  IControl* mFrameTimeDisplay = nullptr;             // owned
  IControl* mEntryControl = nullptr;                 // owned; null: native text fields
  IPopupMenu mValueMenu;                             // reused for prompts and context menus
  WDL_StringBuf mSharedResourceFolder;
  int32_t mCursorKind = 0;
  int32_t mEditorWidth;
  int32_t mEditorHeight;
  int32_t mFrameRate;
  float mBackingScale = 1.f;
  float mUserScale;
  std::vector<int> mEnabledEventKinds;
  WDL_TypedBuf<IRECT> mEventRegions;
  std::unordered_map<int, IRegionHandler> mEventRegionHandlers;
  std::unordered_map<uint64_t, IControl*> mCapturedControls;  // touch id to control; borrowed
  IControl* mHoverControl = nullptr;                          // borrowed
  IControl* mEntryTarget = nullptr;                           // borrowed
  IControl* mMenuTarget = nullptr;                            // borrowed
  bool mMenuIsContext = false;
  int32_t mEntryValueIndex = -1;
  int32_t mMenuValueIndex = -1;
  int32_t mHoverIndex = -1;
  float mPressX = -1.f;
  float mPressY = -1.f;
  float mMinUserScale;
  float mMaxUserScale;
  int32_t mParamUnderMouse = -1;
  bool mHoverEnabled = false;
  bool mDrawUnionOnly = false;
  bool mTooltipsEnabled = false;
  bool mCornerResizeActive = false;
  bool mRelayoutAfterResize = false;
  bool mMultiTouchEnabled = false;
  int32_t mResizeMode = 0;  // 0: the corner changes the draw scale; else width and height
  double mLastFrameTime = 0.0;
  std::function<bool(const IKeyPress& key, bool isUp)> mKeyHandler;
  std::function<void()> mDisplayTick;
  std::function<void(int appearance)> mAppearanceChanged;
  IGEditorDelegate* mEditorDelegate;  // borrowed, owns this
  bool mPointerHidden = false;
  bool mPointerLocked = false;
  bool mPenTablet = false;
  float mHiddenPointerX = -1.f;
  float mHiddenPointerY = -1.f;
  std::deque<IOffscreenLayer*> mLayerStack;  // last = top; borrowed
  IRECT mClipArea;
  IAffineTransform mCurrentMatrix;
  std::deque<IAffineTransform> mMatrixStack;

private:
  // A parameter gesture begun by a press and not yet ended.
  struct IOpenGesture
  {
    IControl* control;
    uint64_t touchId;
    int paramIdx;
  };

  IControl*& SpecialField(ESpecialControl which);
  // The graphics object counts itself as a user of the bitmap and SVG caches while it lives.
  static void RegisterCacheUser();
  static void ReleaseCacheUser();
  void PrepareAndBind(IControl* control, bool prepare);
  // Clears every reference to the control: captures, hover, targets, tag, open gestures.
  void ForgetControl(IControl* control);
  // Deletes every control; withPlatform makes the virtual calls, which the destructor must not.
  void DeleteAll(bool withPlatform);
  // Clears the captures, open gestures, hover and prompt targets, telling no one.
  void ForgetInput();
  void RefreshHoverIndex();
  // Asks the delegate for the editor's pixel size and hands its answer to the view.
  void RequestPlatformResize(bool needsPlatformResize);
  void ShowCursorIfHidden();
  // Drops the captures; ends the gestures of every control but the menu target's (handed on).
  void DropCaptures();
  // Ends (once) the open gestures that match.
  void EndGestures(const std::function<bool(const IOpenGesture&)>& match);
  void BeginGestures(IControl* control, uint64_t touchId);
  // The captured records of points get the handler, then their gestures and captures end.
  using ITouchHandler = void (IControl::*)(float x, float y, const IMouseMod& mod);
  void EndTouches(const std::vector<IMouseInfo>& points, ITouchHandler handler);
  void UpdateHover(IControl* control, float x, float y, const IMouseMod& mod);
  IControl* ControlForEvent(float x, float y);  // no capture, no hover
  void ApplyClip(const IRECT& r);
  // The unlocked halves of the bitmap cache operations, for callers that hold its lock.
  IBitmapHandle SearchBitmapInCacheLocked(const char* name, int targetScale);
  IBitmapHandle ScaleAndStoreLocked(const IBitmapHandle& source, const char* cacheName,
                                    int targetScale);

  std::vector<IOpenGesture> mOpenGestures;
  bool mOrphaned = false;
  IFrameTimeRing* mLastFrameRing = nullptr;  // the ring the last sample went to
};

}  // namespace iplug::igraphics
