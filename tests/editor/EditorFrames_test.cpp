// The whole editor drawn through the real backend: fonts from the resources, a frame after a
// knob drag that equals a full redraw of the same state pixel for pixel, at backing 1 and 2.
// With QUILLOTRON_EDITOR_PNG set, the full frame is also written there as a PNG.
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "EditorTest.h"
#include "skia/PngWriter.h"
#include "skia/SkiaTestGraphics.h"

using namespace editortest;

namespace
{
class EditorFrames : public ::testing::TestWithParam<float>
{
protected:
  EditorFrames()
  {
    // The test backend opens font files by plain path.
    char cwd[4096];
    mOldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    EXPECT_EQ(chdir((skiatest::SourceDir() / "resources/fonts").c_str()), 0);
    g.Ready(GetParam());
    plug.LayoutEditor(&g);
    // What the delegate sends every control when the editor opens.
    for (int i = 0; i < plug.NParams(); ++i)
      g.ForControlsOfParam(
          i, [&](IControl* c)
          { c->ApplyDelegateValue(plug.GetParam(i)->GetNormalized(), c->ValueIndexForParam(i)); });
  }
  ~EditorFrames() override { EXPECT_EQ(chdir(mOldDir.c_str()), 0); }

  void Frame()
  {
    IRECTList rects;
    if (g.IsDirty(rects))
    {
      g.MarkAllControlsClean();
      g.DrawDirtyRects(rects);
    }
  }
  std::vector<uint8_t> Pixels()
  {
    const int w = static_cast<int>(928 * GetParam()), h = static_cast<int>(683 * GetParam());
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
      {
        const IColor c = g.At(x, y);
        rgba.insert(rgba.end(), {static_cast<uint8_t>(c.R), static_cast<uint8_t>(c.G),
                                 static_cast<uint8_t>(c.B), static_cast<uint8_t>(c.A)});
      }
    return rgba;
  }

  std::string mOldDir;
  ScriptedClock clock;
  EditorPlug plug;
  skiatest::SkiaTestGraphics g{plug, 928, 683};
};
}  // namespace

TEST_P(EditorFrames, IncrementalRedrawEqualsAFullRedraw)
{
  Frame();
  EXPECT_TRUE(g.CanvasStatusOk());
  if (const char* path = std::getenv("QUILLOTRON_EDITOR_PNG"))
  {
    const auto png = skiatest::EncodePng(static_cast<int>(928 * GetParam()),
                                         static_cast<int>(683 * GetParam()), Pixels());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  // Hover the SYMMETRY "Attack" ring and drag it, move a meter, then draw only what changed.
  IMouseMod left;
  left.L = true;
  g.DispatchMouseOver(91.f, 350.f, IMouseMod());
  g.DispatchMouseDown({IMouseInfo{91.f, 350.f, 0.f, 0.f, left}});
  g.DispatchMouseDrag({IMouseInfo{91.f, 350.f, 0.f, -20.f, left}});
  g.DispatchMouseUp({IMouseInfo{91.f, 350.f, 0.f, 0.f, left}});
  IMeterPacket p{5, 5, 0, {0.7f, 0.4f, 0.9f, 0.f, 0.f}};
  g.ControlWithTag(5)->OnDelegateMessage(0, sizeof p, &p);
  Frame();
  const std::vector<uint8_t> incremental = Pixels();
  g.MarkAllControlsDirty();
  Frame();
  EXPECT_TRUE(incremental == Pixels());
  EXPECT_TRUE(g.CanvasStatusOk());
}

INSTANTIATE_TEST_SUITE_P(Backing, EditorFrames, ::testing::Values(1.f, 2.f));

// Without any of its font files the editor still draws every frame, its texts in no font.
TEST(EditorFramesWithoutFonts, DrawWithoutCrashing)
{
  ScriptedClock clock;
  EditorPlug plug;
  skiatest::SkiaTestGraphics g{plug, 928, 683};
  g.Ready();
  plug.LayoutEditor(&g);  // the font files are not found from here
  IRECTList rects;
  ASSERT_TRUE(g.IsDirty(rects));
  g.MarkAllControlsClean();
  g.DrawDirtyRects(rects);
  EXPECT_TRUE(g.CanvasStatusOk());
  plug.ShowParamInfo(3);
  IRECT r;
  g.MeasureTextBounds(plug.mLabelStyle, "Attack", r);
}
