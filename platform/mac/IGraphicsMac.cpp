// The Mac graphics object: the editor view's lifecycle, the cursor, tooltips, native menus and
// text fields and platform fonts. Dialogs and system services are in IGraphicsMacServices.cpp.

#include "IGraphicsMac.h"

#include <algorithm>
#include <cmath>

#include "AppKit.h"
#include "CoreTextFont.h"
#include "CoreTextFontCache.h"
#include "IControl.h"
#include "IGEditorDelegate.h"
#include "IGraphicsView.h"
#include "MetalLayerBridge.h"
#include "NSProcessInfo.h"

namespace iplug::igraphics
{

IGraphicsMac::IGraphicsMac(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : IGraphicsMacBackend(delegate, width, height, fps, scale)
{
  NSApplicationLoad();
  sPlatformFontCache.AddUser();
}

IGraphicsMac::~IGraphicsMac()
{
  // The view goes before the font cache is touched, and without the cache's lock: its teardown
  // must not find the graphics object half gone, nor a lock held by its caller. The controls go
  // first, without ending gestures: the delegate may be half destroyed by now, and the backend's
  // release of the drawing layer would otherwise remove them with the platform calls.
  DeleteAllControlsQuietly();
  TearDownView(false);
  if (mPointerHidden)
    SetCursorHidden(false, false);
  sPlatformFontCache.RemoveUser();
}

// ---- Editor view --------------------------------------------------------------------------------

void* IGraphicsMac::CreateEditorView(void* parent)
{
  TearDownView(true);
  auto* view = new IGraphicsView;
  mView = view->initWithIGraphics(this);
  mLayerBridge = std::make_unique<MetalLayerBridge>(static_cast<CAMetalLayer*>(mView->layer()));
  OnDrawingLayerReady(mLayerBridge.get());
  ApplyScreenScale(static_cast<float>(NSScreen::mainScreen()->backingScaleFactor()));
  GetDelegate()->BuildEditorLayout(this);
  UpdateTooltips();
  GetDelegate()->OnEditorOpened();
  if (parent)
    static_cast<NSView*>(parent)->addSubview(mView);
  return mView;
}

void IGraphicsMac::DestroyEditorView() { TearDownView(true); }

void IGraphicsMac::TearDownView(bool deleteControls)
{
  if (!mView)
    return;
  ReleaseView();
  if (deleteControls)
    DeleteAllControls();
  OnDrawingLayerReleased();
  mLayerBridge.reset();
}

void IGraphicsMac::ReleaseView()
{
  IGraphicsView* view = mView;
  mView = nullptr;
  // Detached first: its removal from the window then reaches neither this object nor the
  // delegate, which may be in the middle of deleting this object.
  view->detachFromGraphics();
  view->removeFromSuperview();
  view->release();
}

bool IGraphicsMac::DisposeAfterCurrentCall(const std::function<void()>& dispose)
{
  if (!mView || !mView->inCall())
    return false;
  // The view outlives its calls (each holds it) and runs the disposal after the outermost. The
  // controls and the drawing layer stay until then: code above the nested call still holds them.
  mView->runAfterCalls(dispose);
  Orphan();
  if (mPointerHidden)
    SetCursorHidden(false, false);
  ReleaseView();
  return true;
}

void* IGraphicsMac::NativeView() { return mView; }

NSSize IGraphicsMac::EditorViewSize() const
{
  const float s = GetDrawScale();
  return NSMakeSize(Width() * s, Height() * s);
}

void IGraphicsMac::ResizeNativeView(bool)
{
  if (mView)
  {
    NSAnimationContext::beginGrouping();
    NSAnimationContext::currentContext()->setDuration(0);
    mView->setFrameSize(EditorViewSize());
    NSAnimationContext::endGrouping();
    // Every size and scale change comes here, the frame changed or not.
    mView->updateDrawableSize();
  }
  UpdateTooltips();
}

void IGraphicsMac::ResizeToViewFrame(NSSize size)
{
  const float scale = GetDrawScale();
  if (mResizeMode == 0)
  {
    SetSizeAndScale(Width(), Height(),
                    static_cast<float>(std::min(size.width / Width(), size.height / Height())),
                    true);
    // As the grip's release does: the controls redo what they keep at the old scale.
    ForAllControls([](IControl* c) { c->OnScaleChanged(); });
    MarkAllControlsDirty();
  }
  else
    SetSizeAndScale(static_cast<int>(std::clamp(size.width / scale, 0.0, 1e6)),
                    static_cast<int>(std::clamp(size.height / scale, 0.0, 1e6)), scale, true);
  // A size beyond the limits, or one the editor already had, leaves the frame to put back.
  if (mView && !CGSizeEqualToSize(mView->frame().size, EditorViewSize()))
    ResizeNativeView(true);
}

void IGraphicsMac::RoundedViewRect(const IRECT& r, float s, double& x, double& y, double& w,
                                   double& h)
{
  x = std::floor(r.L * s);
  y = std::floor(r.T * s);
  w = std::ceil(r.R * s) - x;
  h = std::ceil(r.B * s) - y;
}

static NSRect CocoaRect(const IRECT& r, float s)
{
  double x, y, w, h;
  IGraphicsMac::RoundedViewRect(r, s, x, y, w, h);
  return NSMakeRect(x, y, w, h);
}

void IGraphicsMac::EmbedNativeView(const IRECT& bounds, void* view)
{
  if (!mView || !view)
    return;
  auto* embedded = static_cast<NSView*>(view);
  embedded->setFrame(CocoaRect(bounds, GetDrawScale()));
  mView->addSubview(embedded);
}

void IGraphicsMac::DetachNativeView(void* view)
{
  if (view)
    static_cast<NSView*>(view)->removeFromSuperview();
}

int IGraphicsMac::SystemAppearance()
{
  if (NSAppKitVersionNumber < NSAppKitVersionNumber10_14 || !mView)
    return 0;
  NSAppearance* appearance = mView->effectiveAppearance();
  return appearance && appearance->name() == NSAppearanceNameDarkAqua ? 1 : 0;
}

// ---- Cursor -------------------------------------------------------------------------------------

bool IGraphicsMac::ScreenToEditor(double sx, double sy, float& x, float& y) const
{
  if (!mView || !mView->window())
    return false;
  const NSRect inWindow = mView->window()->convertRectFromScreen(NSMakeRect(sx, sy, 0, 0));
  const NSPoint p = mView->convertPointFromView(inWindow.origin, nullptr);
  x = static_cast<float>(p.x / GetDrawScale());
  y = static_cast<float>(p.y / GetDrawScale());
  return true;
}

void IGraphicsMac::PointToScreen(float& x, float& y) const
{
  if (!mView || !mView->window())
    return;
  const float s = GetDrawScale();
  const NSPoint inWindow = mView->convertPointToView(NSMakePoint(x * s, y * s), nullptr);
  const NSRect onScreen =
      mView->window()->convertRectToScreen(NSMakeRect(inWindow.x, inWindow.y, 0, 0));
  x = static_cast<float>(onScreen.origin.x);
  y = static_cast<float>(onScreen.origin.y);
}

void IGraphicsMac::ScreenToPoint(float& x, float& y) const { ScreenToEditor(x, y, x, y); }

void IGraphicsMac::QueryPointerPosition(float& x, float& y)
{
  const NSPoint p = NSEvent::mouseLocation();
  if (!ScreenToEditor(p.x, p.y, x, y))
  {
    x = static_cast<float>(p.x);
    y = static_cast<float>(p.y);
  }
}

void IGraphicsMac::StoreCursorPosition()
{
  const NSPoint p = NSEvent::mouseLocation();
  mCursorScreenX = std::round(p.x);
  mCursorScreenY = std::round(p.y);
  mHiddenPointerX = static_cast<float>(mCursorScreenX);
  mHiddenPointerY = static_cast<float>(mCursorScreenY);
  ScreenToEditor(mCursorScreenX, mCursorScreenY, mHiddenPointerX, mHiddenPointerY);
}

void IGraphicsMac::SetCursorHidden(bool hide, bool lock)
{
  // An out-of-process extension host cannot control the cursor.
  if (NSProcessInfo::processInfo()->processName().find("XPC") != std::string::npos)
    return;
  if (hide == mPointerHidden)
    return;
  mPointerHidden = hide;
  if (hide)
  {
    StoreCursorPosition();
    CGDisplayHideCursor(CGMainDisplayID());
    mPointerLocked = lock;
  }
  else
  {
    CGDisplayShowCursor(CGMainDisplayID());
    mPointerLocked = false;
  }
}

void IGraphicsMac::RepositionCursor(float screenX, float screenY)
{
  const CGDirectDisplayID display = CGMainDisplayID();
  CGAssociateMouseAndMouseCursorPosition(false);
  CGDisplayMoveCursorToPoint(display, CGPointMake(screenX, CGDisplayPixelsHigh(display) - screenY));
  CGAssociateMouseAndMouseCursorPosition(true);
}

void IGraphicsMac::WarpCursor(float x, float y)
{
  if (mPenTablet)
    return;
  PointToScreen(x, y);
  RepositionCursor(x, y);
  StoreCursorPosition();
}

void IGraphicsMac::TrackPointer(float& x, float& y, float eventX, float eventY)
{
  if (mPointerHidden && mPointerLocked && !mPenTablet)
  {
    RepositionCursor(static_cast<float>(mCursorScreenX), static_cast<float>(mCursorScreenY));
    x = mHiddenPointerX;
    y = mHiddenPointerY;
  }
  else
  {
    x = eventX;
    y = eventY;
    mHiddenPointerX = eventX;
    mHiddenPointerY = eventY;
  }
}

int IGraphicsMac::ChangeCursorShape(int kind)
{
  if (mView)
    mView->setMouseCursor(kind);
  const int previous = mCursorKind;
  mCursorKind = kind;
  return previous;
}

// ---- Tooltips, menus, text fields ---------------------------------------------------------------

void IGraphicsMac::UpdateTooltips()
{
  if (!mView || !mTooltipsEnabled)
    return;
  NSAutoreleasePool pool;
  mView->removeAllToolTips();
  if (CanvasMenuIsOpen())
    return;
  ForListedControls(
      [this](IControl* control)
      {
        if (!control->mIsHidden && !control->mHitArea.Empty())
          mView->registerToolTip(control->mHitArea);
      });
}

IPopupMenu* IGraphicsMac::OpenNativeMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync)
{
  isAsync = false;  // Cocoa menus return when they close
  if (!mView)
    return nullptr;
  IPopupMenu* chosen = mView->createPopupMenu(menu, CocoaRect(bounds, GetDrawScale()));
  if (chosen && chosen->GetFunction())
    chosen->ExecFunction();
  return chosen;
}

void IGraphicsMac::OpenNativeTextField(int paramIdx, const IText& style, const IRECT& bounds,
                                       int length, const char* text)
{
  if (mView)
    mView->createTextEntry(paramIdx, style, text, length, CocoaRect(bounds, GetDrawScale()));
}

void IGraphicsMac::EndNativeTextEntry()
{
  if (mView)
    mView->endUserInput();
}

// ---- Platform fonts -----------------------------------------------------------------------------

PlatformFontPtr IGraphicsMac::OpenPlatformFontFile(const char*, const char* fileName)
{
  return OpenCoreTextFontFile(fileName, BundleIdentifier(), mSharedResourceFolder.Get());
}

PlatformFontPtr IGraphicsMac::OpenPlatformFontData(const char*, const void* data, int size)
{
  return OpenCoreTextFontData(data, size);
}

PlatformFontPtr IGraphicsMac::OpenPlatformSystemFont(const char*, const char* family, int style)
{
  return OpenCoreTextSystemFont(family, style);
}

void IGraphicsMac::RememberPlatformFont(const char* fontID, const PlatformFont& font)
{
  sPlatformFontCache.Remember(fontID, font);
}

const char* IGraphicsMac::BundleIdentifier()
{
  return mBundleIdent.Get() ? mBundleIdent.Get() : "";
}

int IGraphicsMac::SystemVersion()
{
  static const int version = []
  {
    if (NSAppKitVersionNumber >= 1404)
      return 0x10B0;
    if (NSAppKitVersionNumber >= 1266)
      return 0x10A0;
    SInt32 v = 0;
    return Gestalt(gestaltSystemVersion, &v) == 0 ? static_cast<int>(v) : 0x1040;
  }();
  return version;
}

}  // namespace iplug::igraphics
