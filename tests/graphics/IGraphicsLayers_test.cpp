/*
 * Checks how the drawing context handles offscreen layers, clipping and transforms by comparing
 * the text log that TestGraphics keeps of its drawing calls. A test prepares a frame region,
 * starts a layer with BeginLayer, takes it back with FinishLayer and then composites, fits,
 * rotates or shadows it. The layer on top of the stack, or the frame region when the stack is
 * empty, is the base that clips are cut to. Clearing the log just before the call under test
 * matters, since the comparisons cover what was recorded since the last clear.
 */
#include <gtest/gtest.h>

#include "TestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;

namespace
{
// The log's text for a transform without effect: the four matrix terms come first, then the two
// translation terms.
const std::string kIdentity = "transform 1 0 0 1 0 0";

// Starts each test with a fresh graphics object and an empty layer stack.
class IGraphicsLayersTest : public ::testing::Test
{
protected:
  // A frame's drawing region, as the frame loop prepares it for a control.
  void Region(const IRECT& r)
  {
    // Preparing the region records calls of its own, so the log is emptied afterwards and tests
    // start from a clean record.
    mGraphics.PrepareRegion(r);
    mGraphics.mLog.clear();
  }

  // Declared before mGraphics, which takes a reference to it when constructed; members are
  // destroyed in reverse order, so the reference stays good.
  TestDelegate mDelegate;
  TestGraphics mGraphics{mDelegate};
};
}  // namespace

TEST_F(IGraphicsLayersTest, LayerIsMadeAtDevicePixelsAndBecomesTheDrawingTarget)
{
  mGraphics.ApplyScreenScale(2.f);
  Region(IRECT(0, 0, 100, 100));
  // At scale 2 the left edge 10.3 is 20.6 pixels, rounded down to 20, which is 10 units. The
  // bottom edge 20.5 is exactly 41 pixels and stays.
  mGraphics.BeginLayer(nullptr, IRECT(10.3f, 10, 20, 20.5f), true);
  // Aligned to (10, 10, 20, 20.5): 10 x 10.5 units, ceil of each times 2 pixels.
  EXPECT_EQ(mGraphics.mLog,
            (std::vector<std::string>{"bitmap 20x22 2 1", "target 1", kIdentity, kIdentity,
                                      "clip 10 10 20 20.5", kIdentity, "path reset"}));

  mGraphics.mLog.clear();
  ILayerPtr layer = mGraphics.FinishLayer();
  ASSERT_TRUE(layer);
  // The finished layer keeps the aligned rectangle, not the requested one, so it is later drawn
  // back on whole pixels.
  EXPECT_EQ(layer->mRect, IRECT(10, 10, 20, 20.5f));
  EXPECT_EQ(mGraphics.LayerStackDepth(), 0);
  // Back to the frame's region.
  EXPECT_EQ(mGraphics.mLog,
            (std::vector<std::string>{"target 0", kIdentity, kIdentity, "clip 0 0 100 100",
                                      kIdentity, "path reset"}));
}

TEST_F(IGraphicsLayersTest, PoppingReturnsToTheLayerBelowAndAnEmptyStackStillResets)
{
  Region(IRECT(0, 0, 100, 100));
  mGraphics.BeginLayer(nullptr, IRECT(10, 10, 50, 50), true);
  mGraphics.BeginLayer(nullptr, IRECT(20, 20, 30, 30), true);
  // Drops the clips logged by the two BeginLayer calls, leaving the one that the inner FinishLayer
  // sets.
  mGraphics.mLog.clear();
  ILayerPtr inner = mGraphics.FinishLayer();
  EXPECT_EQ(mGraphics.LogOf("clip"), (std::vector<std::string>{"clip 10 10 50 50"}));
  ILayerPtr outer = mGraphics.FinishLayer();

  // Leaves a transform other than the identity, so that the reset made by the pop below can be
  // seen.
  mGraphics.ApplyTranslation(5, 5);
  mGraphics.mLog.clear();
  // With nothing to pop the result is null, but the transform and the region's clip are still set
  // up again.
  EXPECT_EQ(mGraphics.PopDrawingLayer(), nullptr);
  EXPECT_EQ(mGraphics.CurrentTransform(), IAffineTransform());
  EXPECT_EQ(mGraphics.LogOf("clip"), (std::vector<std::string>{"clip 0 0 100 100"}));

  // An owned layer pushed again is drawn into again.
  mGraphics.PushOwnedLayer(inner);
  // Pushing moves ownership to the stack, so the caller's pointer is left null.
  EXPECT_FALSE(inner);
  EXPECT_EQ(mGraphics.LayerStackDepth(), 1);
  ILayerPtr none;
  // A null layer is not pushed; the depth stays at 1 instead of gaining an entry that cannot be
  // drawn into.
  mGraphics.PushOwnedLayer(none);
  EXPECT_EQ(mGraphics.LayerStackDepth(), 1);
  inner = mGraphics.FinishLayer();
}

TEST_F(IGraphicsLayersTest, EmptyRectangleStillGetsAOnePixelLayer)
{
  Region(IRECT(0, 0, 100, 100));
  // A rectangle of zero size would ask for a 0 x 0 bitmap; the size is raised to one pixel each
  // way.
  mGraphics.BeginLayer(nullptr, IRECT(), true);
  EXPECT_EQ(mGraphics.LogOf("bitmap"), (std::vector<std::string>{"bitmap 1x1 1 1"}));
  ILayerPtr layer = mGraphics.FinishLayer();

  // A layer whose bitmap has no pixels is not drawn fitted (it would divide by zero).
  layer->mBitmap = std::make_unique<TestBitmap>(0, 0, 1.f, 1.f);
  mGraphics.mLog.clear();
  mGraphics.DrawLayerFitted(layer, IRECT(0, 0, 50, 50), nullptr);
  // An empty log shows that the call returns before it changes even the transform.
  EXPECT_TRUE(mGraphics.mLog.empty());
}

TEST_F(IGraphicsLayersTest, ClipNarrowsInsideTheRegionOrLayerUnderTheIdentity)
{
  Region(IRECT(0, 0, 100, 100));
  // A scale is in force to show that the clip rectangles are not multiplied by it: the expected
  // numbers are the plain intersections.
  mGraphics.ApplyScaling(2, 2);
  struct Case
  {
    IRECT r;
    std::string clip;
  } cases[] = {
      {IRECT(50, 50, 150, 150), "clip 50 50 100 100"},
      {IRECT(), "clip 0 0 100 100"},                // no rectangle: the base itself
      {IRECT(200, 200, 300, 300), "clip 0 0 0 0"},  // outside: nothing drawn
  };
  for (const Case& c : cases)
  {
    mGraphics.mLog.clear();
    mGraphics.ClipDrawingToRect(c.r);
    // The order counts: identity first, then the clip, then the caller's scale again, so drawing
    // after the clip goes on in the caller's coordinates.
    EXPECT_EQ(mGraphics.mLog,
              (std::vector<std::string>{kIdentity, c.clip, "transform 2 0 0 2 0 0"}));
  }
  mGraphics.BeginLayer(nullptr, IRECT(10, 10, 20, 20), true);
  mGraphics.mLog.clear();
  // The base is now the layer's rectangle: (0, 0, 15, 15) cut to (10, 10, 20, 20) leaves (10, 10,
  // 15, 15).
  mGraphics.ClipDrawingToRect(IRECT(0, 0, 15, 15));
  EXPECT_EQ(mGraphics.LogOf("clip"), (std::vector<std::string>{"clip 10 10 15 15"}));
  mGraphics.FinishLayer();
}

TEST_F(IGraphicsLayersTest, TransformsComposeInCurrentCoordinatesAndRestoreFromTheStack)
{
  mGraphics.ApplyScaling(2, 3);
  mGraphics.SaveTransformState();
  mGraphics.ApplyTranslation(1, 1);
  // The translation is measured in the scaled coordinates: 1 unit becomes 2 across and 3 down.
  // Composed the other way round, the last two terms would be 1 and 1.
  EXPECT_EQ(mGraphics.CurrentTransform(), IAffineTransform(2, 0, 0, 3, 2, 3));
  mGraphics.RestoreTransformState();
  EXPECT_EQ(mGraphics.CurrentTransform(), IAffineTransform(2, 0, 0, 3, 0, 0));
  mGraphics.mLog.clear();
  mGraphics.RestoreTransformState();  // empty stack: unchanged, nothing applied
  EXPECT_EQ(mGraphics.CurrentTransform(), IAffineTransform(2, 0, 0, 3, 0, 0));
  EXPECT_TRUE(mGraphics.mLog.empty());

  mGraphics.SaveTransformState();
  // With false the current transform is reset but the saved one stays on the stack; with true the
  // stack is emptied as well.
  mGraphics.ResetTransform(false);
  EXPECT_EQ(mGraphics.TransformStackDepth(), 1);
  mGraphics.ResetTransform(true);
  EXPECT_EQ(mGraphics.TransformStackDepth(), 0);
  EXPECT_EQ(mGraphics.CurrentTransform(), IAffineTransform());
}

TEST_F(IGraphicsLayersTest, LayerGoesStaleWhenItsOwnerMovesOrTheScaleChanges)
{
  TestControl owner("owner", IRECT(10, 10, 20, 20));
  mGraphics.BeginLayer(&owner, owner.mBounds, true);
  ILayerPtr layer = mGraphics.FinishLayer();
  EXPECT_TRUE(mGraphics.IsLayerValid(layer));
  // The layer was made for the owner's earlier bounds, so moving the owner is enough to make it
  // stale.
  owner.MoveTo(30, 30);
  EXPECT_FALSE(mGraphics.IsLayerValid(layer));
  EXPECT_FALSE(mGraphics.IsLayerValid(layer));  // and stays so

  // Without an owner there are no bounds to compare, which leaves the scale change as the cause of
  // the failure below.
  mGraphics.BeginLayer(nullptr, IRECT(0, 0, 5, 5), true);
  ILayerPtr other = mGraphics.FinishLayer();
  EXPECT_TRUE(mGraphics.IsLayerValid(other));
  mGraphics.ApplyScreenScale(2.f);
  EXPECT_FALSE(mGraphics.IsLayerValid(other));
  EXPECT_FALSE(mGraphics.IsLayerValid(nullptr));
}

TEST_F(IGraphicsLayersTest, CompositingDrawsTheLayerAtItsRectangleUnderTheIdentity)
{
  mGraphics.ApplyScreenScale(2.f);
  mGraphics.BeginLayer(nullptr, IRECT(10, 10, 30, 20), true);
  ILayerPtr layer = mGraphics.FinishLayer();
  mGraphics.ApplyTranslation(7, 7);
  mGraphics.mLog.clear();
  // The layer's rectangle is already in frame coordinates, so the translation by 7 must not shift
  // it; it is put back after the blit. The 40 x 20 pixel bitmap is logged in units, as 20x10.
  mGraphics.CompositeLayer(layer, nullptr);
  EXPECT_EQ(mGraphics.mLog, (std::vector<std::string>{kIdentity, "blit 20x10 10 10 30 20 0 0",
                                                      "transform 1 0 0 1 7 7"}));

  mGraphics.ResetTransform(true);
  mGraphics.mLog.clear();
  // The 20 x 10 layer goes into 10 x 5 units, a factor of 0.5 each way. The origin moves to (100,
  // 100), the scale follows, and the layer is drawn from its own (0, 0).
  mGraphics.DrawLayerFitted(layer, IRECT(100, 100, 110, 105), nullptr);
  EXPECT_EQ(mGraphics.mLog,
            (std::vector<std::string>{"transform 1 0 0 1 100 100", "transform 0.5 0 0 0.5 100 100",
                                      "blit 20x10 0 0 20 10 0 0", kIdentity}));

  mGraphics.mLog.clear();
  // The rotation is about the middle of the layer's rectangle: (10 + 30) / 2 = 20 and (10 + 20) /
  // 2 = 15.
  mGraphics.DrawLayerRotated(layer, 90);
  EXPECT_EQ(mGraphics.LogOf("rotated"), (std::vector<std::string>{"rotated 20 15 90"}));
}

TEST_F(IGraphicsLayersTest, DropShadowBlursOnlyTheAlphaOfTheLayersPixels)
{
  mGraphics.BeginLayer(nullptr, IRECT(0, 0, 5, 5), true);
  ILayerPtr layer = mGraphics.FinishLayer();
  // 5 x 5 pixels in rows padded to 8 pixels; one opaque pixel in the middle, colour bytes 7.
  const int stride = 8 * 4;
  // A row takes 32 bytes, of which 20 hold pixels. Code that stepped by width instead of stride
  // would read the wrong rows here.
  mGraphics.mLayerPixels.assign(stride * 5, 7);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      mGraphics.mLayerPixels[y * stride + x * 4 + 3] = (x == 2 && y == 2) ? 255 : 0;

  IDropShadow sharp;
  mGraphics.ApplyLayerDropShadow(layer, sharp);
  // The mask has the same layout as the pixels, padding included, so one offset serves for both.
  ASSERT_EQ(mGraphics.mShadowMask.size(), mGraphics.mLayerPixels.size());
  EXPECT_EQ(mGraphics.mShadowMask[2 * stride + 2 * 4 + 3], 255);  // blur 0: the alpha itself
  EXPECT_EQ(mGraphics.mShadowMask[2 * stride + 1 * 4 + 3], 0);

  IDropShadow soft;
  soft.mBlurSize = 2.f;  // kernel 255, 155, 35; N = 635
  mGraphics.ApplyLayerDropShadow(layer, soft);
  // N is 255 + 2 * 155 + 2 * 35. Each of the two passes, along rows and along columns, multiplies
  // the centre by 255 / 635 and drops the fraction: 102.4 gives 102, then 40.96 gives 40.
  EXPECT_EQ(mGraphics.mShadowMask[2 * stride + 2 * 4 + 3], 40);  // 255 -> 102 -> 40
  EXPECT_EQ(mGraphics.mShadowMask[2 * stride + 2 * 4 + 0], 7);   // colour kept
  EXPECT_GT(mGraphics.mShadowMask[2 * stride + 1 * 4 + 3], 0);
}
