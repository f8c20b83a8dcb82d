#pragma once
// AppKit's responder: the event methods views and windows override. An event a responder does
// not handle goes on to its next responder (view -> superview -> ... -> window); a key that falls
// off the end of the chain is handed to the driver, which passes it to the host window.
#include "NSObject.h"

class NSEvent;

class NSResponder : public NSObject
{
public:
  // [main-thread] Not retained: a view's next responder is its superview, the content view's is
  // its window.
  void setNextResponder(NSResponder* responder) { mNextResponder = responder; }

  // [main-thread] First-responder protocol: NSWindow::makeFirstResponder asks these.
  virtual bool acceptsFirstResponder() { return false; }
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }

  // [main-thread] Event methods; each passes the event on to the next responder.
  virtual void mouseDown(NSEvent* event);
  virtual void mouseUp(NSEvent* event);
  virtual void mouseDragged(NSEvent* event);
  virtual void rightMouseDown(NSEvent* event);
  virtual void rightMouseUp(NSEvent* event);
  virtual void rightMouseDragged(NSEvent* event);
  virtual void mouseMoved(NSEvent* event);
  virtual void mouseEntered(NSEvent* event);
  virtual void mouseExited(NSEvent* event);
  virtual void scrollWheel(NSEvent* event);
  virtual void keyDown(NSEvent* event);
  virtual void keyUp(NSEvent* event);

  const char* className() const override { return "NSResponder"; }

private:
  NSResponder* mNextResponder = nullptr;
};
