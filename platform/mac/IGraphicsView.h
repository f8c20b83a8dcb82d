#pragma once
// The editor's Cocoa view, registered with the class registry as "IGraphicsView_vQuillotron_au":
// a flipped, layer-backed view on a CAMetalLayer that drives frames with a repeating timer,
// translates mouse, key, wheel and drop events into the graphics object's input records, keeps
// the drawable size (the editor's, not the frame's) and screen scale in step with the window and
// the editor, sets cursors, answers tooltips, runs the colour panel and hosts the native menus
// and text field (IGraphicsMenu.h, IGraphicsTextField.h). Every handler does nothing once the
// view is detached from its graphics object. Every call [main-thread].

#include <functional>

#include "AppKit.h"
#include "IGraphicsStructs.h"

namespace iplug::igraphics
{

class IGraphicsMac;
class IGraphicsTextField;
class IPopupMenu;

// The Windows-style virtual key of a Mac key code from the view's table, or -1 when it is not in it.
int VirtualKeyOfMacKeyCode(unsigned short keyCode);
// The key record of an AppKit key event's fields.
IKeyPress KeyPressOf(unsigned short keyCode, const std::u16string& charactersIgnoringModifiers,
                     NSUInteger modifierFlags);
// The mouse modifiers of the event's flags: Command sets R on a left record.
IMouseMod MouseModOf(NSUInteger modifierFlags, bool rightButton);

class IGraphicsView : public NSView, public NSViewToolTipOwner, public NSTextFieldDelegate
{
public:
  static constexpr const char* kClassName = "IGraphicsView_vQuillotron_au";

  // ---- Lifecycle ------------------------------------------------------------------------------
  // Frame of the editor's size in points, a CAMetalLayer, drops of file names, the timer started.
  IGraphicsView* initWithIGraphics(IGraphicsMac* graphics);
  // Ends the link to the graphics object: timer stopped, tooltips removed, a native text field
  // ended without applying it, the colour panel closed when it targets this view, graphics
  // pointer cleared. After it the view's removal reaches nobody.
  void detachFromGraphics();
  IGraphicsMac* graphics() const { return mGraphics; }
  // The host closes the editor; during a call into the graphics object, once that has returned.
  void removeFromSuperview() override;

  // ---- Calls into the graphics object ---------------------------------------------------------
  // Held around each call the view makes into the graphics object (events, frames, drops, the
  // colour panel, the text field's end) and around native menus and modal panels. The host may
  // remove the view meanwhile (a timer of its own fires in a menu's nested loop): the editor then
  // closes when the outermost of them returns, not under the code that is still running, and a
  // menu's answer goes unused. The host may even dispose of the plug-in: the graphics object then
  // detaches the view and hands it the disposal (runAfterCalls). Null-safe; the view is retained
  // for the scope.
  class CallScope
  {
  public:
    explicit CallScope(IGraphicsView* view);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

  private:
    IGraphicsView* mView;
  };
  bool closePending() const { return mClosePending; }
  bool inCall() const { return mCallDepth > 0; }
  // Runs `then` when the outermost CallScope ends (after the close it may have pending). Only
  // while inCall(); one at a time.
  void runAfterCalls(std::function<void()> then) { mAfterCalls = std::move(then); }

  // ---- Frames ---------------------------------------------------------------------------------
  void setTimer();
  void killTimer();
  void render();  // draws and presents the dirty rectangles, or nothing
  bool hasTimer() const { return mTimer != nullptr; }

  // ---- NSView ---------------------------------------------------------------------------------
  bool isOpaque() const override { return mGraphics != nullptr; }
  bool isFlipped() const override { return true; }
  bool acceptsFirstResponder() override { return true; }
  bool acceptsFirstMouse(NSEvent*) override { return true; }
  void viewDidMoveToWindow() override;
  void viewDidChangeBackingProperties() override;
  void viewDidChangeEffectiveAppearance() override;
  void updateTrackingAreas() override;
  // A frame the host set resizes the editor (IGraphicsMac::ResizeToViewFrame).
  void frameDidChange();
  // The layer's drawable covers the editor at the graphics object's backing scale, whatever frame
  // the host gave the view: the backend draws no more than that, and a frame taken as given could
  // ask for any number of pixels.
  void updateDrawableSize();
  bool performSelector(SEL selector, NSObject* argument) override;
  bool respondsToSelector(SEL selector) const override;

  // ---- Events ---------------------------------------------------------------------------------
  void mouseDown(NSEvent* event) override;
  void mouseUp(NSEvent* event) override;
  void mouseDragged(NSEvent* event) override;
  void rightMouseDown(NSEvent* event) override;
  void rightMouseUp(NSEvent* event) override;
  void rightMouseDragged(NSEvent* event) override;
  void mouseMoved(NSEvent* event) override;
  void mouseEntered(NSEvent* event) override;
  void mouseExited(NSEvent* event) override;
  void scrollWheel(NSEvent* event) override;
  void keyDown(NSEvent* event) override;
  void keyUp(NSEvent* event) override;

  // ---- Cursor, tooltips, drops, colour --------------------------------------------------------
  void setMouseCursor(int kind);
  void registerToolTip(const IRECT& bounds);
  std::string viewStringForToolTip(NSView* view, NSToolTipTag tag, NSPoint point,
                                   void* userData) override;
  NSDragOperation draggingEntered(NSDraggingInfo* info) override;
  bool performDragOperation(NSDraggingInfo* info) override;
  bool promptForColor(const IColor& start, const std::function<void(const IColor&)>& func);
  void onColorPicked(NSColorPanel* panel);

  // ---- Native menus and text field (IGraphicsMenu.cpp, IGraphicsTextField.cpp) ----------------
  IPopupMenu* createPopupMenu(IPopupMenu& menu, NSRect area);
  void createTextEntry(int paramIdx, const IText& style, const char* text, int length, NSRect area);
  void endUserInput();
  void controlTextDidEndEditing(NSNotification* notification) override;
  IGraphicsTextField* textField() const { return mTextFieldView; }

  const char* className() const override { return kClassName; }

protected:
  void dealloc() override;

private:
  // Event position in editor units (and the pen-tablet flag), through TrackPointer.
  void getMouseXY(NSEvent* event, float& x, float& y);
  IMouseInfo getMouse(NSEvent* event, bool right);
  IMouseInfo getMouseLeft(NSEvent* event);
  IMouseInfo getMouseRight(NSEvent* event);
  void pointerPressed(NSEvent* event, bool right);
  void pointerReleased(NSEvent* event, bool right);
  void drag(NSEvent* event, bool right);
  void keyEvent(NSEvent* event, bool up);
  bool nativeEntryOpen() const;
  void closeEditor();  // through the delegate, which tears this view down

  NSTimer* mTimer = nullptr;                     // retained while running
  NSTrackingArea* mTrackingArea = nullptr;       // owned
  IGraphicsTextField* mTextFieldView = nullptr;  // owned while open
  float mPrevX = 0.f;
  float mPrevY = 0.f;
  bool mMouseOutDuringDrag = false;
  bool mObservingFrame = false;
  IRECTList mDirtyRects;
  std::function<void(const IColor&)> mColorPickerFunc;
  IGraphicsMac* mGraphics = nullptr;  // borrowed; cleared when detached
  int mCallDepth = 0;                 // CallScopes open
  bool mClosePending = false;         // removed by the host during one
  std::function<void()> mAfterCalls;  // runs when the outermost one ends
};

}  // namespace iplug::igraphics
