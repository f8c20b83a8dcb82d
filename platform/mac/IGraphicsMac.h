#pragma once
// The editor's graphics object on the Mac platform: the drawing backend plus the Cocoa view
// (IGraphicsView_vQuillotron_au) in the host's window, the cursor (hiding, locking, warping,
// shapes), alerts, file, folder and colour dialogs, the clipboard, links, tooltips, native menus
// and text fields, platform fonts and the bundle identifier resources are found with. One per
// open editor, made by the plug-in's graphics factory and owned by its editor delegate.
//
// Teardown runs one way only: DestroyEditorView (or the destructor) detaches the view first, so
// the view's removal from its window no longer reaches the editor delegate; a view the host
// removes itself asks the delegate to close the editor, which ends here (when the host removes it
// during a call into the editor, a native menu's nested loop, once that call has returned). A
// host that disposes of the plug-in during such a call orphans this object: the view is detached
// and leaves the window at once, and it is deleted with the plug-in once the call has returned.
//
// Every operation is [main-thread].

#include <memory>

#include "CGGeometry.h"
#include "IGraphicsMacBackend.h"
#include "PlatformFont.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

class IGraphicsView;
class MetalLayerBridge;

class IGraphicsMac : public IGraphicsMacBackend
{
public:
  IGraphicsMac(IGEditorDelegate& delegate, int width, int height, int fps, float scale);
  ~IGraphicsMac() override;

  // ---- Editor view ------------------------------------------------------------------------------
  void* CreateEditorView(void* parent) override;
  void DestroyEditorView() override;
  void* NativeView() override;
  bool HasNativeView() override { return mView != nullptr; }
  void ResizeNativeView(bool parentHasResized) override;  // the parameter is not needed here
  void EmbedNativeView(const IRECT& bounds, void* view) override;
  void DetachNativeView(void* view) override;
  const char* PlatformName() override { return "Cocoa"; }
  bool DisposeAfterCurrentCall(const std::function<void()>& dispose) override;
  int SystemAppearance() override;

  // ---- Cursor -----------------------------------------------------------------------------------
  void QueryPointerPosition(float& x, float& y) override;
  void SetCursorHidden(bool hide, bool lock) override;
  void WarpCursor(float x, float y) override;
  int ChangeCursorShape(int kind) override;
  // Called by the view for every mouse event at (eventX, eventY) in editor units: the position
  // the event counts at (the held one while the cursor is hidden and locked).
  void TrackPointer(float& x, float& y, float eventX, float eventY);

  // ---- Dialogs and system services --------------------------------------------------------------
  int ShowAlert(const char* title, const char* message, int type,
                const std::function<void(int result)>& completion) override;
  void ChooseFile(WDL_StringBuf& fileName, WDL_StringBuf& directory, int action,
                  const char* extensions) override;
  void ChooseDirectory(WDL_StringBuf& directory) override;
  bool ChooseColor(const IColor& start, const char* prompt,
                   const std::function<void(const IColor&)>& chosen) override;
  bool OpenLink(const char* url) override;
  bool ShowInFileBrowser(WDL_StringBuf& path, bool select) override;
  bool ReadClipboardText(WDL_StringBuf& out) override;
  bool WriteClipboardText(const char* text) override;

  // ---- Tooltips, native menus and text fields ---------------------------------------------------
  void UpdateTooltips() override;
  IPopupMenu* OpenNativeMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync) override;
  void OpenNativeTextField(int paramIdx, const IText& style, const IRECT& bounds, int length,
                           const char* text) override;
  void EndNativeTextEntry() override;

  // ---- Platform fonts and resources -------------------------------------------------------------
  PlatformFontPtr OpenPlatformFontFile(const char* fontID, const char* fileName) override;
  PlatformFontPtr OpenPlatformFontData(const char* fontID, const void* data, int size) override;
  PlatformFontPtr OpenPlatformSystemFont(const char* fontID, const char* family,
                                         int style) override;
  void RememberPlatformFont(const char* fontID, const PlatformFont& font) override;
  const char* BundleIdentifier() override;
  void SetBundleIdentifier(const char* identifier)
  {
    mBundleIdent.Set(identifier ? identifier : "");
  }

  // ---- Helpers nothing in the system calls ------------------------------------------------------
  // A point of the view in editor units to screen points (y up), and back.
  void PointToScreen(float& x, float& y) const;
  void ScreenToPoint(float& x, float& y) const;
  // Saves the mouse location as the hidden-cursor position.
  void StoreCursorPosition();
  // Moves the cursor to a screen point (y up).
  void RepositionCursor(float screenX, float screenY);
  static int SystemVersion();  // packed, computed once

  // Every editor rectangle handed to Cocoa: scaled by s and rounded outwards (view coordinates,
  // origin top-left).
  static void RoundedViewRect(const IRECT& r, float s, double& x, double& y, double& w, double& h);

  // The editor's size in view points (its size times the draw scale): the view's frame, unless
  // the host gave it another, and what the layer's drawable covers at the backing scale.
  NSSize EditorViewSize() const;

  // A frame the host gave the view resizes the editor as its corner grip does (its draw scale, or
  // its width and height, by the resize mode), within the editor's limits; the view then takes
  // the size the editor settled on.
  void ResizeToViewFrame(NSSize size);

  IGraphicsView* View() const { return mView; }

private:
  // Detaches the view (timer, text field, colour panel, its graphics pointer), then removes and
  // releases it; the controls (when asked) and the layer go next. Safe to repeat.
  void TearDownView(bool deleteControls);
  // The view's part of it: detached, out of its window, this object's reference released.
  void ReleaseView();
  // The view's screen conversions: a screen point (y up) to editor units, and back.
  bool ScreenToEditor(double sx, double sy, float& x, float& y) const;

  IGraphicsView* mView = nullptr;  // owned (one reference)
  double mCursorScreenX = 0.0;
  double mCursorScreenY = 0.0;
  WDL_StringBuf mBundleIdent;
  std::unique_ptr<MetalLayerBridge> mLayerBridge;
};

}  // namespace iplug::igraphics
