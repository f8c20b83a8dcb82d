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
#include "IPopupMenu.h"
#include "WDLHeapBuf.h"
#include "WDLPointerList.h"
#include "WDLStringBuf.h"

namespace iplug
{
class IParam;
}

namespace iplug::igraphics
{
class IControl;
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
  virtual void DrawBitmapRotated(const IBitmapHandle& bitmap, float cx, float cy, double angle,
                                 const IBlendSpec* blend) = 0;
  virtual void PaintCircle(const IColor& color, float cx, float cy, float r,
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
  // Interim until the platform services land: opens nothing.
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

  // ---- Control list [main-thread] ---------------------------------------------------------------
  // Takes ownership, or returns null (the caller keeps the control) when the tag is taken.
  IControl* AddControl(IControl* control, int tag = -1, const char* group = "");
  IControl* ControlWithTag(int tag) const;  // null when none
  void RemoveControl(IControl* control);
  void RemoveControl(int index);  // an index outside the list does nothing
  void RemoveControlWithTag(int tag);
  void RemoveControlsFrom(int firstIndex);
  void DeleteAllControls();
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
  // Deletes it, after clearing every reference to it (capture, hover, targets) and its hooks.
  void DeleteSpecialControl(ESpecialControl which);
  IControl* SpecialControl(ESpecialControl which) const;
  void AttachBubble(IControl* bubble);  // takes ownership
  int NBubbles() const { return mValueBubbles.GetSize(); }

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
  // remove controls.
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
  void DispatchDrop(const char* path, float x, float y);
  IControl* FindControlAt(bool capture, bool hover, uint64_t touchId, float x, float y);
  int HitTestControls(float x, float y, bool hover) const;  // list index or -1
  // Drops every capture and ends the parameter gestures the presses began.
  void ClearMouseCapture();
  void ResizeFromCorner(float x, float y);
  // Called by the view when the editor closes while the plug-in side is whole: drops the
  // captures, ends open gestures and any open text field.
  void EndUserInput();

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

  std::vector<IOpenGesture> mOpenGestures;
  IFrameTimeRing* mLastFrameRing = nullptr;  // the ring the last sample went to
};

}  // namespace iplug::igraphics
