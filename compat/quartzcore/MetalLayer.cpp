// The Metal stand-in and the Metal layer's ring of drawables.
#include <algorithm>
#include <cmath>
#include <new>

#include "NSView.h"
#include "NSWindow.h"
#include "QuartzCore.h"

MTLTexture::MTLTexture(CAMetalDrawable* drawable, uint8_t* bytes, NSUInteger width,
                       NSUInteger height, NSUInteger bytesPerRow)
    : mDrawable(drawable), mBytes(bytes), mWidth(width), mHeight(height), mBytesPerRow(bytesPerRow)
{
}

void MTLTexture::compatSetContentSize(NSUInteger width, NSUInteger height)
{
  // The content size is stored in the layer's slot rather than in the texture, so
  // compatPresentedContentSize can still give it after the drawable and its texture are gone.
  CAMetalLayer* layer = mDrawable->layer();
  layer->mSlots[mDrawable->mSlot].contentSize =
      CGSizeMake(static_cast<CGFloat>(std::min(width, mWidth)),
                 static_cast<CGFloat>(std::min(height, mHeight)));
}

void MTLCommandBuffer::presentDrawable(CAMetalDrawable* drawable)
{
  // A drawable handed over after the commit is ignored. The retain keeps an autoreleased drawable
  // alive until commit or dealloc releases it.
  if (drawable && !mCommitted)
    mToPresent.push_back(compat::Retain(drawable));
}

void MTLCommandBuffer::commit()
{
  if (mCommitted)
    return;
  mCommitted = true;
  for (CAMetalDrawable* drawable : mToPresent)
  {
    // Present before release: the release may be the last one, and a drawable that dies
    // unpresented gives its slot back instead of showing it.
    drawable->present();
    drawable->release();
  }
  mToPresent.clear();
}

void MTLCommandBuffer::dealloc()
{
  // A command buffer dropped without a commit shows nothing. Releasing its drawables lets their
  // slots go back to the ring.
  for (CAMetalDrawable* drawable : mToPresent)
    drawable->release();
  mToPresent.clear();
  NSObject::dealloc();
}

MTLCommandBuffer* MTLCommandQueue::commandBuffer()
{
  return compat::Autorelease(new MTLCommandBuffer);
}

MTLCommandQueue* MTLDevice::newCommandQueue() { return new MTLCommandQueue; }

MTLDevice* MTLCreateSystemDefaultDevice()
{
  // The initialiser of a function's static runs once even when several threads arrive together,
  // which is what makes the call usable from any thread.
  static MTLDevice* const device = []
  {
    auto* d = new MTLDevice;
    d->MakeImmortal();
    return d;
  }();
  return device;
}

CAMetalDrawable::CAMetalDrawable(CAMetalLayer* layer, int slot)
    : mLayer(compat::Retain(layer)), mSlot(slot)
{
  // The texture points straight at the slot's pixels without a copy, so whatever is drawn through
  // it is what Present passes to the driver.
  compat::PixelBuffer& buffer = layer->mSlots[slot].buffer;
  mTexture = new MTLTexture(this, buffer.bytes.data(), static_cast<NSUInteger>(buffer.width),
                            static_cast<NSUInteger>(buffer.height),
                            static_cast<NSUInteger>(buffer.bytesPerRow));
}

void CAMetalDrawable::present()
{
  if (mPresented)
    return;
  mPresented = true;
  mLayer->Present(mSlot);
}

void CAMetalDrawable::dealloc()
{
  // A presented slot is not returned here, since it is the one on show; Present frees it when
  // another slot takes its place. Return needs the layer, so the layer is released afterwards.
  if (!mPresented)
    mLayer->Return(mSlot);
  mTexture->release();
  mLayer->release();
  NSObject::dealloc();
}

void CAMetalLayer::setDrawableSize(CGSize size)
{
  mExplicitSize = true;
  mDrawableSize = size;
}

CGSize CAMetalLayer::drawableSize() const
{
  if (mExplicitSize)
    return mDrawableSize;
  const NSView* view = compatView();
  if (!view)
    return CGSizeMake(0, 0);
  const CGFloat scale = view->window() ? view->window()->backingScaleFactor() : 1;
  // A view 100.5 wide at scale 1.5 gives 150.75, hence 150 pixels.
  return CGSizeMake(std::trunc(view->frame().size.width * scale),
                    std::trunc(view->frame().size.height * scale));
}

CAMetalDrawable* CAMetalLayer::nextDrawable()
{
  const CGSize size = drawableSize();
  // Compared before any conversion: a size taken from a frame may be anything.
  const auto usable = [](CGFloat side) { return side >= 1 && side < kMaxDrawableSide + 1; };
  // The upper bound is one above the maximum because the conversion below truncates: 16384.5
  // becomes 16384 and passes, 16385 does not. NaN fails both comparisons.
  if (!usable(size.width) || !usable(size.height))
    return nullptr;
  const int width = static_cast<int>(size.width);
  const int height = static_cast<int>(size.height);
  for (int slot = 0; slot < kRingSize; ++slot)
  {
    Slot& s = mSlots[slot];
    if (slot == mShown || s.handedOut)
      continue;
    // A slot of the right size is reused with its old pixels still in it; only a newly sized one
    // starts zeroed.
    if (s.buffer.width != width || s.buffer.height != height)
    {
      // The old pixels go first, so the new ones never need room for both.
      s.buffer = {};
      try
      {
        s.buffer.bytes.assign(static_cast<size_t>(width) * height * 4, 0);
      }
      catch (const std::bad_alloc&)
      {
        return nullptr;
      }
      s.buffer.width = width;
      s.buffer.height = height;
      s.buffer.bytesPerRow = width * 4;
    }
    s.contentSize = CGSizeMake(width, height);
    s.handedOut = true;
    return compat::Autorelease(new CAMetalDrawable(this, slot));
  }
  return nullptr;
}

void CAMetalLayer::Present(int slot)
{
  // The slot shown until now becomes free for nextDrawable. This has to happen before mShown is
  // overwritten, or its index would be lost and the slot would stay in use.
  if (mShown >= 0)
    mSlots[mShown].handedOut = false;
  mShown = slot;
  compat::Driver().Present(this, mSlots[slot].buffer);
}

void CAMetalLayer::Return(int slot) { mSlots[slot].handedOut = false; }

const compat::PixelBuffer* CAMetalLayer::compatPresentedBuffer() const
{
  return mShown >= 0 ? &mSlots[mShown].buffer : nullptr;
}

CGSize CAMetalLayer::compatPresentedContentSize() const
{
  return mShown >= 0 ? mSlots[mShown].contentSize : CGSizeMake(0, 0);
}

void CAMetalLayer::dealloc()
{
  compat::SetRetained(mDevice, static_cast<MTLDevice*>(nullptr));
  CALayer::dealloc();
}
