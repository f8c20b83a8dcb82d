// The Metal layer's drawables: a ring of pixel buffers in which the shown one is never handed
// out, a drawable size that follows the view and its backing scale and has a largest side, and
// presentation through the driver, which keeps the latest frames.
#include <limits>

#include "compat/CocoaFixture.h"

namespace
{

class MetalLayer : public CocoaTest
{
protected:
  // A layer-backed view of the given size in the window, as the editor view makes it.
  CAMetalLayer* AddLayerView(NSSize size)
  {
    RecordingView* view = AddView(NSMakeRect(0, 0, size.width, size.height));
    view->setWantsLayer(true);  // a backing layer at once, then replaced (and freed)
    view->layer()->setOpaque(true);
    auto* layer = new CAMetalLayer;
    layer->setDevice(MTLCreateSystemDefaultDevice());
    layer->setPixelFormat(MTLPixelFormatBGRA8Unorm);
    view->setLayer(layer);
    layer->release();
    return layer;
  }

  // Draws a value into a drawable and presents it through a command buffer.
  static void DrawAndPresent(MTLCommandQueue* queue, CAMetalDrawable* drawable, uint8_t value)
  {
    MTLTexture* texture = drawable->texture();
    std::fill_n(texture->compatBytes(), texture->compatBytesPerRow() * texture->height(), value);
    MTLCommandBuffer* buffer = queue->commandBuffer();
    buffer->setLabel("frame");
    buffer->presentDrawable(drawable);
    buffer->commit();
  }
};

TEST_F(MetalLayer, TheShownBufferIsNeverHandedOutAgain)
{
  CAMetalLayer* layer = AddLayerView(NSMakeSize(4, 3));
  MTLCommandQueue* queue = layer->device()->newCommandQueue();
  driver.SetFramesKept(8);
  std::vector<int> shownSlots;
  for (int frame = 0; frame < 8; ++frame)
  {
    NSAutoreleasePool pool;
    const int shown = layer->compatPresentedSlot();
    CAMetalDrawable* drawable = layer->nextDrawable();
    ASSERT_NE(drawable, nullptr);
    // Its pixels are not the ones on screen.
    if (const compat::PixelBuffer* onScreen = layer->compatPresentedBuffer())
    {
      EXPECT_NE(drawable->texture()->compatBytes(), onScreen->bytes.data());
    }
    DrawAndPresent(queue, drawable, static_cast<uint8_t>(frame));
    EXPECT_NE(layer->compatPresentedSlot(), shown);
    shownSlots.push_back(layer->compatPresentedSlot());
  }
  // Every presented frame was kept (as asked) with its own pixels.
  ASSERT_EQ(driver.Frames().size(), 8u);
  EXPECT_EQ(driver.Frames()[5].image.bytes[0], 5);
  EXPECT_EQ(driver.Frames()[5].image.width, 4);
  queue->release();
}

// The driver keeps the last presented frame, or the latest few when asked: never every one.
TEST_F(MetalLayer, TheDriverKeepsOnlyTheLatestPresentedFrames)
{
  CAMetalLayer* layer = AddLayerView(NSMakeSize(4, 3));
  MTLCommandQueue* queue = layer->device()->newCommandQueue();
  auto present = [&](int from, int to)
  {
    for (int value = from; value < to; ++value)
    {
      NSAutoreleasePool pool;
      DrawAndPresent(queue, layer->nextDrawable(), static_cast<uint8_t>(value));
    }
  };
  auto kept = [&]
  {
    std::vector<int> values;
    for (const auto& frame : driver.Frames())
      values.push_back(frame.image.bytes[0]);
    return values;
  };
  present(0, 5);
  EXPECT_EQ(kept(), std::vector<int>{4});
  driver.SetFramesKept(3);
  present(5, 9);
  EXPECT_EQ(kept(), (std::vector<int>{6, 7, 8}));
  driver.SetFramesKept(0);  // one at least
  EXPECT_EQ(kept(), std::vector<int>{8});
  present(9, 10);
  EXPECT_EQ(kept(), std::vector<int>{9});
  EXPECT_EQ(driver.LogOf("frame").size(), 10u);  // every one was presented
  queue->release();
}

TEST_F(MetalLayer, NoDrawableWhileEveryBufferNotShownIsInUse)
{
  CAMetalLayer* layer = AddLayerView(NSMakeSize(4, 3));
  MTLCommandQueue* queue = layer->device()->newCommandQueue();
  {
    NSAutoreleasePool pool;
    DrawAndPresent(queue, layer->nextDrawable(), 1);
  }
  NSAutoreleasePool pool;
  ASSERT_NE(layer->nextDrawable(), nullptr);
  {
    NSAutoreleasePool inner;
    ASSERT_NE(layer->nextDrawable(), nullptr);
    EXPECT_EQ(layer->nextDrawable(), nullptr);  // one shown, two handed out
  }
  // A drawable given back unpresented returns to the ring.
  EXPECT_NE(layer->nextDrawable(), nullptr);
  queue->release();
}

TEST_F(MetalLayer, TheDrawableSizeFollowsTheFrameAndBackingScaleUntilSet)
{
  const struct
  {
    double scale;
    double width, height;  // expected pixels for a 341.5 x 100.25 point view
  } cases[] = {{1, 341, 100}, {1.5, 512, 150}, {2, 683, 200.0}};
  RecordingView* view = AddView(NSMakeRect(0, 0, 341.5, 100.25));
  auto* layer = new CAMetalLayer;
  view->setLayer(layer);
  layer->release();
  for (const auto& c : cases)
  {
    driver.SetBackingScale(c.scale);
    EXPECT_DOUBLE_EQ(layer->drawableSize().width, c.width) << c.scale;
    EXPECT_DOUBLE_EQ(layer->drawableSize().height, c.height) << c.scale;
  }
  layer->setDrawableSize(CGSizeMake(10, 0));
  driver.SetBackingScale(1);
  EXPECT_DOUBLE_EQ(layer->drawableSize().width, 10);
  NSAutoreleasePool pool;
  EXPECT_EQ(layer->nextDrawable(), nullptr);  // a dimension of 0
}

// A size beyond Metal's largest texture side, or no size at all, gets no drawable (and no memory),
// whether it came from the view's frame or was set; the largest side still does.
TEST_F(MetalLayer, ADrawableSizeBeyondTheLargestOrNotFiniteGetsNoDrawable)
{
  constexpr CGFloat kMax = CAMetalLayer::kMaxDrawableSide;
  const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
  const CGFloat inf = std::numeric_limits<CGFloat>::infinity();
  struct Case
  {
    const char* what;
    CGSize size;
    bool drawable;
  };
  const Case cases[] = {
      {"a side one past the largest", {kMax + 1, 1}, false},
      {"far beyond", {100000, 100000}, false},
      {"not a number", {nan, 10}, false},
      {"infinite", {10, inf}, false},
      {"negative", {-4, 3}, false},
      {"below a pixel", {0.5, 3}, false},
      {"the largest side", {kMax, 1}, true},
  };
  CAMetalLayer* layer = AddLayerView(NSMakeSize(4, 3));
  NSView* view = layer->compatView();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    NSAutoreleasePool pool;
    layer->setDrawableSize(c.size);
    EXPECT_EQ(layer->nextDrawable() != nullptr, c.drawable);
  }
  // A layer following its view: the view's frame is the size.
  auto* following = new CAMetalLayer;
  view->setLayer(following);
  following->release();
  view->setFrameSize(NSMakeSize(100000, 100000));
  NSAutoreleasePool pool;
  EXPECT_EQ(following->nextDrawable(), nullptr);
  view->setFrameSize(NSMakeSize(4, 3));
  EXPECT_NE(following->nextDrawable(), nullptr);
}

TEST_F(MetalLayer, KeptFramesAreCroppedToTheContentTheBackendDrew)
{
  CAMetalLayer* layer = AddLayerView(NSMakeSize(5, 4));
  MTLCommandQueue* queue = layer->device()->newCommandQueue();
  {
    NSAutoreleasePool pool;
    CAMetalDrawable* drawable = layer->nextDrawable();
    drawable->texture()->compatSetContentSize(3, 2);
    DrawAndPresent(queue, drawable, 9);
  }
  ASSERT_EQ(driver.Frames().size(), 1u);
  const compat::PixelBuffer& image = driver.Frames()[0].image;
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.bytes.size(), 3u * 2 * 4);
  EXPECT_EQ(driver.LogOf("frame")[0].fields, "\"w\":3,\"h\":2");
  queue->release();
}

}  // namespace
