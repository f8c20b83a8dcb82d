#pragma once
// The Metal objects the drawing backend asks for. There is no GPU here: the device is a token of
// a ready raster backend, a texture is a drawable's pixel buffer in memory, and committing a
// command buffer presents the drawables it was asked to present, in order.
// Calls not marked otherwise are [main-thread].
#include <string>
#include <vector>

#include "NSObject.h"

class CAMetalDrawable;

enum MTLPixelFormat : NSUInteger
{
  MTLPixelFormatInvalid = 0,
  MTLPixelFormatBGRA8Unorm = 80,  // bytes B, G, R, A; premultiplied as drawn
};

class MTLTexture : public NSObject
{
public:
  NSUInteger width() const { return mWidth; }    // [main-thread]
  NSUInteger height() const { return mHeight; }  // [main-thread]

  // Not platform calls: the pixels behind the texture, for the raster backend that draws into
  // them, and how much of it the backend's render target covers (the frame a headless driver
  // keeps; the rest is cleared by the backend). [main-thread]
  uint8_t* compatBytes() const { return mBytes; }
  NSUInteger compatBytesPerRow() const { return mBytesPerRow; }
  void compatSetContentSize(NSUInteger width, NSUInteger height);

  const char* className() const override { return "MTLTexture"; }

private:
  friend class CAMetalDrawable;
  MTLTexture(CAMetalDrawable* drawable, uint8_t* bytes, NSUInteger width, NSUInteger height,
             NSUInteger bytesPerRow);
  CAMetalDrawable* mDrawable;  // not retained: the drawable owns this texture
  uint8_t* mBytes;
  NSUInteger mWidth, mHeight, mBytesPerRow;
};

class MTLCommandBuffer : public NSObject
{
public:
  void setLabel(const std::string& label) { mLabel = label; }  // [main-thread]
  const std::string& label() const { return mLabel; }
  void presentDrawable(CAMetalDrawable* drawable);  // [main-thread] on commit; retained till then
  void commit();                                    // [main-thread]
  const char* className() const override { return "MTLCommandBuffer"; }

protected:
  void dealloc() override;

private:
  std::string mLabel;
  std::vector<CAMetalDrawable*> mToPresent;  // each retained
  bool mCommitted = false;
};

class MTLCommandQueue : public NSObject
{
public:
  MTLCommandBuffer* commandBuffer();  // [main-thread] autoreleased
  const char* className() const override { return "MTLCommandQueue"; }
};

class MTLDevice : public NSObject
{
public:
  MTLCommandQueue* newCommandQueue();  // [main-thread] owned by the caller
  const std::string& name() const { return mName; }
  const char* className() const override { return "MTLDevice"; }

private:
  friend MTLDevice* MTLCreateSystemDefaultDevice();
  std::string mName = "compat raster device";
};

// [any-thread] The process's one device (it lives as long as the process; releasing it is
// harmless).
MTLDevice* MTLCreateSystemDefaultDevice();
