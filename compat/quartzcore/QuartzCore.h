#pragma once
// The QuartzCore layers the editor view uses. A CAMetalLayer hands out drawables from a ring of
// pixel buffers of its drawable size; the buffer it presented last is the one shown, and it is
// never handed out again until another one is presented, so nothing draws into the shown
// pixels. Presenting passes the buffer to the driver. Calls not marked otherwise are
// [main-thread].
//
// A drawable side is at most kMaxDrawableSide pixels, Metal's largest texture side: a larger (or
// not finite) drawable size gets no drawable, whatever the view's frame or the caller asked for,
// and nothing is allocated for it.
//
// Where this differs from the platform: with every buffer of the ring in use, nextDrawable
// returns nil at once instead of waiting up to a second.
#include <vector>

#include "CGGeometry.h"
#include "CocoaDriver.h"
#include "Metal.h"
#include "NSObject.h"

class NSView;
class CAMetalLayer;

class CALayer : public NSObject
{
public:
  void setOpaque(bool) {}  // [main-thread] accepted and ignored

  // Not platform calls: the view the layer backs (set by NSView::setLayer; not retained).
  void compatSetView(NSView* view) { mView = view; }
  NSView* compatView() const { return mView; }

  const char* className() const override { return "CALayer"; }

private:
  NSView* mView = nullptr;
};

class CAMetalDrawable : public NSObject
{
public:
  MTLTexture* texture() const { return mTexture; }  // [main-thread] borrowed
  CAMetalLayer* layer() const { return mLayer; }    // [main-thread] borrowed
  void present();                                   // [main-thread] at once
  const char* className() const override { return "CAMetalDrawable"; }

protected:
  void dealloc() override;

private:
  friend class CAMetalLayer;
  friend class MTLTexture;
  CAMetalDrawable(CAMetalLayer* layer, int slot);
  CAMetalLayer* mLayer;  // retained
  int mSlot;
  MTLTexture* mTexture = nullptr;  // owned
  bool mPresented = false;
};

class CAMetalLayer : public CALayer
{
public:
  static constexpr int kRingSize = 3;
  static constexpr int kMaxDrawableSide = 16384;

  void setDevice(MTLDevice* device) { compat::SetRetained(mDevice, device); }  // [main-thread]
  MTLDevice* device() const { return mDevice; }
  // [main-thread] Accepted and ignored: drawables are always MTLPixelFormatBGRA8Unorm.
  void setPixelFormat(MTLPixelFormat) {}
  // [main-thread] Until set, the drawable size follows the view: its frame size times its
  // window's backing scale, each truncated to whole pixels (0 without a view).
  void setDrawableSize(CGSize size);
  CGSize drawableSize() const;
  // [main-thread] A drawable of the drawable size (autoreleased), or nil when a dimension is below
  // 1 or above kMaxDrawableSide, or its memory cannot be had, or every buffer not shown is in use.
  CAMetalDrawable* nextDrawable();

  // Not platform calls. [main-thread]
  const compat::PixelBuffer* compatPresentedBuffer() const;  // null before the first present
  CGSize compatPresentedContentSize() const;                 // the texture's content size
  int compatPresentedSlot() const { return mShown; }         // -1 before the first present

  const char* className() const override { return "CAMetalLayer"; }

protected:
  void dealloc() override;

private:
  friend class CAMetalDrawable;
  friend class MTLTexture;
  void Present(int slot);
  void Return(int slot);

  struct Slot
  {
    compat::PixelBuffer buffer;
    CGSize contentSize{};
    bool handedOut = false;
  };
  MTLDevice* mDevice = nullptr;  // retained
  bool mExplicitSize = false;
  CGSize mDrawableSize{};
  Slot mSlots[kRingSize];
  int mShown = -1;
};
